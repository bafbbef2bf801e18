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
    bool paths = false;            // print the content and profile folders and exit
    std::string content;           // content folder ("" : looked up, see engine::Content::FindRoot)
    bool developerContent = true;  // false: never fall back to the source tree's content
    // Window: unset keeps what the player last had (stored), else the defaults.
    std::optional<bool> fullscreen;
    int width = 0, height = 0;  // --size WxH in window points; 0: not given
    int startLevel = 0;          // 1-based level to begin at; 0 keeps the stored progress
    std::string skill = "fair";  // autopilot skill: novice, fair or strong
    std::string record;          // write the run's input to this replay file
    std::string replay;          // play this replay file back and check it plays the same

    // Developer pictures: from this frame a rival is sent into the player's character (-1: never).
    int stageKnockdown = -1;

    // Headless developer option --frame-ms: each frame lasts from frameMsMin to frameMsMax
    // milliseconds (0: the fixed 1/60 s frame).
    float frameMsMin = 0, frameMsMax = 0;

    float renderScale = -1;  // below 0: the stored setting; 0: automatic; else the fixed scale
    bool frameStats = false;

    bool operator==(const Options&) const = default;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

ParseResult ParseArgs(const std::vector<std::string>& args);
// True for a flag that takes a value ("--frames"), given either as the next argument or after '='.
bool TakesValue(const std::string& flag);
std::string UsageLine();
std::string HelpText();

}  // namespace app
