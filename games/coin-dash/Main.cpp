/*
 * Turns the command line into options and runs the game with them; a bad argument ends with the
 * usage code, help with 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "games/coin-dash/CoinDash.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    coindash::ParseResult r = coindash::ParseArgs(args);
    if (!r.options) {
        std::fprintf(stderr, "coin-dash: %s (see --help)\n", r.error.c_str());
        return coindash::kExitUsage;
    }
    if (r.options->help) {
        std::fputs(coindash::HelpText().c_str(), stdout);
        return 0;
    }
    return coindash::Run(*r.options);
}
