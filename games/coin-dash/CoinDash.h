#pragma once
// Coin Dash: a ball steered by the floating joystick collects coins that fly to the currency
// counter; enough coins win the level. This file is what the game says about itself and how it
// starts; a new game on the framework starts from a copy of this folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/GameDescription.h"
#include "runner/StartUp.h"
#include "services/audio/AudioID.h"

namespace coindash {

// Its name, its own stored-settings folder and the scenes the framework loads.
Tandrix::GameDescription Description();
// The description with the game's own registrations, for the framework's start-up.
Tandrix::Runner::GameSetup Setup();
// The engine's and the framework's types, then the game's own. Safe to call twice.
void RegisterTypes();

// The pick-up's sound: the first entry of the audio table (the framework's sounds sit at 7-9).
inline constexpr Tandrix::Managers::AudioID kCoinSound{0};

enum ExitCode : int {
    kExitOk = 0,
    kExitContentError = 1,  // the content (or the framework's pack) could not be loaded
    kExitUsage = 2,
    kExitNotSaved = 3,      // played, but the stored settings could not be written
    kExitIncomplete = 4,    // headless: fewer levels ended than asked for
    kExitLost = 5,          // headless with --expect-wins: a level was not won
};

struct Options {
    bool help = false;
    bool headless = false;
    bool autopilot = false;   // the scripted player takes the seat in a window too
    bool expectWins = false;  // headless: exit with kExitLost unless every level was won
    bool debugOverlay = false;  // the framework's overlay shown from the start (F3 toggles it)
    int levels = 5;           // headless: levels to play
    int frames = -1;          // above 0: stop after that many frames
    int startLevel = 0;       // --start-level: 1-based level to begin at; 0 keeps the stored progress
    uint64_t seed = 1;
    std::string profile;      // "" : the player's own profile folder
    std::string content;      // "" : looked up (see engine::Content::FindRoot)
    std::string screenshot;   // a PNG of the last frame (a window, offscreen without a display)
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};
ParseResult ParseArgs(const std::vector<std::string>& args);
std::string HelpText();

// Boots the manager scene and plays; returns the process exit code.
int Run(const Options& options);

}  // namespace coindash
