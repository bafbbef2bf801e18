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
    setup.registerTypes = RegisterOwnTypes;
    return setup;
}

void RegisterTypes() {
    Tandrix::Runner::RegisterEngineAndFrameworkTypes();
    RegisterOwnTypes();
}

}  // namespace coindash
