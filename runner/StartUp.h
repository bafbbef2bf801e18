#pragma once
// Start-up of a game on the framework: the game describes itself and brings its own registrations;
// the framework registers the engine's and its own types, then the game's, and boots the manager
// scene. Headless runs of any game go through RunHeadlessGame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/GameDescription.h"
#include "runner/HeadlessRunner.h"

namespace engine {
class World;
}

namespace Tandrix::Runner {

// Lines the debug overlay shows below the framework's own (a team's stack, a score).
using DebugLines = std::function<void(std::vector<std::string>& lines)>;

struct GameSetup {
    GameDescription description;
    // The game's own types, event kinds, pools and sounds; runs after the framework's and may run
    // more than once.
    std::function<void()> registerTypes;
    std::vector<DebugLines> debugLines;
};

// Every engine and framework type, enumeration and id under its content name. Safe to call twice.
void RegisterEngineAndFrameworkTypes();

// Makes `game` the running game (its profile folder follows), then registers the framework's types
// and the game's. Throws std::invalid_argument for a description UseGame refuses.
void StartGame(const GameSetup& game);
// The game StartGame last started (an empty setup before).
const GameSetup& RunningGame();

// Loads the running game's manager scene, which boots everything else. False, with the content
// error in `error`, when it cannot be loaded.
bool LoadManagerScene(std::string& error);

// A whole headless run: what the game puts in the seat and adds to the lines.
struct HeadlessGame {
    GameSetup setup;
    std::function<std::unique_ptr<ScriptedPlayer>(engine::World&)> makePlayer;  // may be empty
    std::function<std::unique_ptr<LevelReport>()> makeReport;                   // may be empty
};

// Starts the game, makes a world seeded with `seed`, loads the manager scene and plays headless
// (the content root and the profile folder are the caller's). `error` says what stopped a run
// that did not end Played.
HeadlessEnd RunHeadlessGame(const HeadlessGame& game, const HeadlessOptions& options, uint64_t seed,
                            std::string& error);

}  // namespace Tandrix::Runner
