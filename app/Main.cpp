#include <cstdio>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef BRICK_VERSION
#define BRICK_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult r = app::ParseArgs(args);
#ifdef __EMSCRIPTEN__
    // The headless runner plays whole levels in one call, which would hang the page.
    if (r.options && r.options->headless)
        r = {std::nullopt, "--headless cannot run in the page, which has no headless runner (?autopilot lets the "
                           "computer play in the page)"};
#endif
    if (!r.options) {
        std::fprintf(stderr, "brick-isles: %s\n%s\n", r.error.c_str(), app::UsageLine().c_str());
#ifdef __EMSCRIPTEN__
        // A player does not see the console: the page says why the game did not start.
        EM_ASM({ if (Module.brickRefuse) Module.brickRefuse(UTF8ToString($0)); }, r.error.c_str());
#endif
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
