#pragma once
// Command-line options of the brick-isles executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    int frames = -1;  // -1: run until the game ends (headless: until the levels are played)
    int levels = 3;
    uint64_t seed = 1;
    std::string profile;     // empty: the default profile folder
    std::string trace;       // headless event trace file
    std::string screenshot;  // write a PNG of the last frame
    bool autopilot = false;
    bool debugOverlay = false;
    bool shadows = true;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

ParseResult ParseArgs(const std::vector<std::string>& args);
std::string UsageLine();
std::string HelpText();

}  // namespace app
