/*
 * Takes a game from its description to a loaded manager scene, and can play a whole headless run
 * on top of that. StartGame has to come first: it installs the description that LoadManagerScene
 * reads through Game(), keeps the setup in one shared static for RunningGame, and fills the type
 * registries. RunHeadlessGame chains these steps around a world of its own and leaves the playing
 * to HeadlessRunner.
 */
#include "runner/StartUp.h"

#include "economy/EconomyTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/FrameworkTypes.h"
#include "levels/LevelsTypes.h"
#include "menus/MenusTypes.h"
#include "presentation/camera/CameraTypes.h"
#include "presentation/effects/EffectsTypes.h"
#include "runner/DebugHud.h"
#include "services/ServicesTypes.h"
#include "services/audio/AudioManagerTypes.h"
#include "services/input/InputTypes.h"
#include "tools/UtilityTypes.h"
#include "tools/debugger/DebuggerTypes.h"

namespace Tandrix::Runner {
namespace {
// Built on the first call, so RunningGame has an empty setup to return even before StartGame.
GameSetup& Running() {
    static GameSetup game;
    return game;
}
}  // namespace

void RegisterEngineAndFrameworkTypes() {
    // Engine layers first: the framework's types refer to their enums and components.
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    engine::RegisterUiTypes();
    engine::RegisterVcamTypes();
    // Then the framework, in its dependency order.
    RegisterFrameworkTypes();
    Utility::RegisterUtilityTypes();
    Utility::Debugger::RegisterDebuggerTypes();
    RegisterServicesTypes();
    RegisterInputTypes();
    RegisterLevelsTypes();
    RegisterEconomyTypes();
    RegisterMenusTypes();
    RegisterEffectsTypes();
    RegisterCameraTypes();
    Managers::RegisterAudioManagerTypes();
}

void StartGame(const GameSetup& game) {
    // First because it throws on a description it refuses: the running setup and the registrations
    // are then still the previous ones.
    UseGame(game.description);
    Running() = game;
    RegisterEngineAndFrameworkTypes();
    if (game.registerTypes) game.registerTypes();
}

const GameSetup& RunningGame() {
    return Running();
}

// Only ContentError turns into false; another exception passes through to the caller.
bool LoadManagerScene(std::string& error) {
    try {
        engine::SceneManager::Get().LoadSceneNow(Game().managerScene);
        return true;
    } catch (const engine::ContentError& e) {
        error = e.what();
        return false;
    }
}

HeadlessEnd RunHeadlessGame(const HeadlessGame& game, const HeadlessOptions& options, uint64_t seed,
                            std::string& error) {
    StartGame(game.setup);
    engine::World world;
    // Seeded before the manager scene loads, so that random draws made while it boots follow the
    // seed as well.
    world.random().InitState(seed);
    if (!LoadManagerScene(error)) {
        world.Quit();
        return HeadlessEnd::LoadFailed;
    }
    DebugHud::Create(options.debugOverlay);
    std::unique_ptr<ScriptedPlayer> player = game.makePlayer ? game.makePlayer(world) : nullptr;
    std::unique_ptr<LevelReport> report = game.makeReport ? game.makeReport() : nullptr;
    HeadlessEnd end;
    {
        // The inner scope ends the runner before the world quits, while the player and the report
        // it was given as raw pointers still exist; its error and results must be read in here.
        HeadlessRunner runner(world, options, player.get(), report.get());
        end = runner.Run();
        if (end == HeadlessEnd::LoadFailed) error = runner.loadError();
        if (end == HeadlessEnd::Incomplete)
            error = "only " + std::to_string(runner.results().size()) + " of " + std::to_string(options.levels) +
                    " levels were played";
    }
    world.Quit();
    return end;
}

}  // namespace Tandrix::Runner
