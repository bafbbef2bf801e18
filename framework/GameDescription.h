#pragma once
// What a game built on the framework says about itself: its name, the folder of its stored
// settings and the names of the scenes the framework loads. A game fills one in and hands it to
// UseGame before the world starts; until then the framework's own defaults hold.

#include <string>

namespace Tandrix {

struct GameDescription {
    std::string name = "Game";
    // One folder name under the user's data folder (see engine::Profile).
    std::string profileFolder = "tandrix-game";
    // The scene holding the root manager and every manager.
    std::string managerScene = "ManagerScene";
    // The scene whose loader brings in the current level.
    std::string levelLoaderScene = "LevelLoaderScene";
    // The boot scene that clears the others and starts the root manager.
    std::string emptyScene = "EmptyScene";
};

// Makes `game` the running game: the profile folder follows it. Throws std::invalid_argument
// (naming the field) when a name is empty or the profile folder is not a plain folder name.
void UseGame(GameDescription game);
const GameDescription& Game();

}  // namespace Tandrix
