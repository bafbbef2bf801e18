/*
 * Keeps the single current game description in a function-local static, which UseGame replaces
 * whole and Game returns by reference.
 */
#include "framework/GameDescription.h"

#include <stdexcept>

#include "engine/platform/Profile.h"

namespace Tandrix {
namespace {
GameDescription& Current() {
    static GameDescription game;
    return game;
}
}  // namespace

void UseGame(GameDescription game) {
    auto require = [](const std::string& value, const char* field) {
        if (value.empty()) throw std::invalid_argument(std::string("GameDescription.") + field + " is empty");
    };
    require(game.name, "name");
    require(game.managerScene, "managerScene");
    require(game.levelLoaderScene, "levelLoaderScene");
    require(game.emptyScene, "emptyScene");
    // Comes after the checks and before the assignment, so an exception from either leaves the
    // earlier description in place.
    engine::Profile::SetApplicationFolder(game.profileFolder);
    Current() = std::move(game);
}

const GameDescription& Game() {
    return Current();
}

}  // namespace Tandrix
