#include <cstdio>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"

#ifndef BRICK_VERSION
#define BRICK_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult r = app::ParseArgs(args);
    if (!r.options) {
        std::fprintf(stderr, "brick-isles: %s\n%s\n", r.error.c_str(), app::UsageLine().c_str());
        return app::kExitUsage;
    }
    const app::Options& o = *r.options;
    if (o.help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("brick-isles %s\n", BRICK_VERSION);
        return 0;
    }
    return app::RunGame(o);
}
