/*
 * Describes the game to the framework's start-up and registers its types and sound. Setup hands
 * over the description, the registration function and a line for the debug overlay, while
 * RegisterTypes registers directly, the engine's and framework's types first. Both ways lead to
 * RegisterOwnTypes, whose static flag turns repeated calls into no-ops.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "games/coin-dash/CoinDash.h"
#include "games/coin-dash/CoinLevel.h"
#include "games/coin-dash/Pickups.h"
#include "games/coin-dash/Roller.h"
#include "runner/StartUp.h"
#include "services/audio/AudioID.h"

namespace coindash {
namespace {

// The game's own types and sounds, once however often the start-up asks.
void RegisterOwnTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Tandrix::Managers::DeclareSound(kCoinSound, "Coin");
    engine::RegisterType<Roller>("Roller");
    engine::RegisterType<Coin>("Coin");
    engine::RegisterType<Mine>("Mine");
    engine::RegisterType<CoinLevel>("CoinLevel");
}

}  // namespace

Tandrix::GameDescription Description() {
    Tandrix::GameDescription game;
    game.name = "Coin Dash";
    game.profileFolder = "coin-dash";
    return game;
}

Tandrix::Runner::GameSetup Setup() {
    Tandrix::Runner::GameSetup setup;
    setup.description = Description();
    // Handed over, not called: the own types are registered when the start-up runs this.
    setup.registerTypes = RegisterOwnTypes;
    // The debug overlay (F3): how the level stands.
    setup.debugLines.push_back([](std::vector<std::string>& lines) {
        const CoinLevel* level = CoinLevel::Current();
        if (!level) return;
        std::string line = "coins " + std::to_string(level->collected()) + "/" + std::to_string(level->coinsToWin) +
                           ", mines " + std::to_string(level->mines().size());
        // Rounds to the nearest second, so 12.4 shows 12 and 12.6 shows 13; a negative rest shows
        // 0. A level without a limit shows no time.
        if (level->timeLimit > 0.0f)
            line += ", " + std::to_string(static_cast<int>(std::max(0.0f, level->secondsLeft()) + 0.5f)) + " s left";
        lines.push_back(line);
    });
    return setup;
}

void RegisterTypes() {
    Tandrix::Runner::RegisterEngineAndFrameworkTypes();
    RegisterOwnTypes();
}

}  // namespace coindash
