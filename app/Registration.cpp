/*
 * Bundles what the runner needs to start Brick Isles: its description, its type registration and a
 * callback for the debug lines. BrickIslesSetup hands these over together, while RegisterAllTypes
 * is a separate route that registers the engine and framework types first and the game's own after
 * them, once per process.
 */
#include "app/Registration.h"

#include <cstdio>

#include "arena/ArenaTypes.h"
#include "arena/BackpackController.h"
#include "arena/CastleController.h"
#include "characters/CharactersTypes.h"
#include "engine/core/World.h"

namespace app {
namespace {

// The unit type decides first: a Player is named so whatever its enemy value holds, and an enemy
// value without a case falls back to "Team".
const char* TeamName(UnitType unit, EnemyType enemy) {
    if (unit == UnitType::Player) return "Player";
    switch (enemy) {
        case EnemyType::Enemy1: return "Enemy1";
        case EnemyType::Enemy2: return "Enemy2";
        case EnemyType::Enemy3: return "Enemy3";
        default: return "Team";
    }
}

}  // namespace

Tandrix::GameDescription BrickIsles() {
    Tandrix::GameDescription game;
    game.name = "Brick Isles";
    game.profileFolder = "brick-isles";
    return game;
}

void RegisterBrickIslesTypes() {
    RegisterArenaTypes();
    RegisterCharactersTypes();
}

void BrickIslesDebugLines(std::vector<std::string>& lines) {
    engine::World& w = engine::World::Get();
    char buf[128];
    for (BackpackController* b : w.FindObjectsOfType<BackpackController>()) {
        std::snprintf(buf, sizeof buf, "%s stack %d", TeamName(b->_unitType, b->enemyType), b->NumberOfBrick());
        lines.emplace_back(buf);
    }
    for (CastleController* c : w.FindObjectsOfType<CastleController>()) {
        std::snprintf(buf, sizeof buf, "%s castle %d hp", TeamName(c->castleType, c->enemyType), c->CastleHP);
        lines.emplace_back(buf);
    }
}

Tandrix::Runner::GameSetup BrickIslesSetup() {
    Tandrix::Runner::GameSetup setup;
    setup.description = BrickIsles();
    setup.registerTypes = RegisterBrickIslesTypes;
    setup.debugLines = {BrickIslesDebugLines};
    return setup;
}

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls, so a second call, even one made from within them, returns at once.
    done = true;
    Tandrix::Runner::RegisterEngineAndFrameworkTypes();
    RegisterBrickIslesTypes();
}

}  // namespace app
