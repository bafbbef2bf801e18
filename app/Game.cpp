#include "app/Game.h"

#include <cstdio>
#include <cstdlib>

#include "app/DebugHud.h"
#include "app/Headless.h"
#include "app/Registration.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"

namespace app {
namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int RunGame(const Options& options) {
    if (!options.profile.empty()) engine::Profile::SetFolder(options.profile);
    RegisterAllTypes();

    engine::World world;
    world.random().InitState(options.seed);

    bool headless = options.headless || !HasDisplay();
    if (!headless) engine::Log("brick-isles: the window is not built yet; playing headless");

    try {
        // The manager scene boots everything else: the root manager waits for the SDK, starts
        // the managers and loads the level loader.
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "brick-isles: %s\n", e.what());
        return 1;
    }

    DebugHud::Create(options.debugOverlay);
    HeadlessSession session(world, options);
    session.Run();
    world.Quit();
    engine::Log("brick-isles: ran " + std::to_string(session.framesRun()) + " frames, " +
                std::to_string(world.time().time) + " s of game time, " + std::to_string(engine::ErrorCount()) +
                " errors logged");
    return 0;
}

}  // namespace app
