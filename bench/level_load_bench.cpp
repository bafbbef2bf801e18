// The level flow's costs: the stored level list round trip (every load and every success) and a
// whole reload through the loader scene (restart -> LevelLoaded -> loader gone), headless.

#include <benchmark/benchmark.h>

#include "app/Registration.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <filesystem>
#include <string>

#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/render/RenderTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "levels/LevelList.h"
#include "levels/LevelsTypes.h"

namespace {

void BM_LevelListRoundTrip(benchmark::State& state) {
    LevelList list;
    for (int i = 0; i < state.range(0); ++i) list.levels.push_back(i);
    const std::string text = list.ToJson();
    for (auto _ : state) {
        auto parsed = LevelList::Parse(text);
        benchmark::DoNotOptimize(parsed);
        std::string again = parsed->ToJson();
        benchmark::DoNotOptimize(again);
    }
}
BENCHMARK(BM_LevelListRoundTrip)->Arg(10)->Arg(100);

// Frames and wall time of one restart of the shipped first level.
void BM_ReloadThroughLoaderScene(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "level-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::Profile::SetFolder(pattern);
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::SetConsoleLogging(false);
    {
        test::OwnedWorld world;
        app::RegisterAllTypes();
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        auto loaderGone = [&] { return world.FindScene("Level01") && !world.FindScene("LevelLoaderScene"); };
        world.RunUntil([] { return Tandrix::Managers::Events::EventRunner::Bus() != nullptr; }, 1);
        world.RunUntil(loaderGone, 5);
        int64_t frames = 0;
        for (auto _ : state) {
            int64_t before = world.time().frameCount;
            Tandrix::Managers::Events::EventRunner::LevelRestart();
            world.RunFrames(1);
            world.RunUntil(loaderGone, 5);
            frames += world.time().frameCount - before;
        }
        state.counters["frames_per_reload"] =
            benchmark::Counter(static_cast<double>(frames) / state.iterations());
    }
    engine::SetConsoleLogging(true);
    engine::Profile::ClearFolder();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}
BENCHMARK(BM_ReloadThroughLoaderScene)->Unit(benchmark::kMillisecond);

using namespace Tandrix::Managers::Events;

struct LoadedFlag {
    bool loaded = false;
    void OnLevelLoaded(EventArgs*) { loaded = true; }
};

// A booted game on a fresh profile whose stored "Level" picks the shipped level to play.
struct BootedGame {
    std::string folder;
    std::unique_ptr<test::OwnedWorld> world;
    LoadedFlag flag;

    explicit BootedGame(int level) {
        folder = (std::filesystem::temp_directory_path() / "level-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
        engine::Profile::SetFolder(folder);
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
        engine::SetConsoleLogging(false);
        app::RegisterAllTypes();
        world = std::make_unique<test::OwnedWorld>();
        engine::Prefs::SetInt("Level", level);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        world->RunUntil([] { return EventRunner::Bus() != nullptr; }, 1);
        EventRunner::Bus()->Register(EventTypes::LevelLoaded, EventHandler::Of(&flag, &LoadedFlag::OnLevelLoaded));
        world->RunUntil([&] { return flag.loaded && !world->FindScene("LevelLoaderScene"); }, 5);
    }
    ~BootedGame() {
        world.reset();
        engine::SetConsoleLogging(true);
        engine::Profile::ClearFolder();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Wall time from a restart being asked for (LoadSceneStart: the iris closes on real time first)
// to LevelLoaded, for each shipped level.
void BM_LoadShippedLevel(benchmark::State& state) {
    BootedGame game(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game.flag.loaded = false;
        EventRunner::LoadSceneStart(false);
        while (!game.flag.loaded) game.world->Step(1.0f / 60.0f);
        state.PauseTiming();
        game.world->RunUntil([&] { return !game.world->FindScene("LevelLoaderScene"); }, 5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadShippedLevel)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// One frame of the largest shipped level in play: every holder, step, castle and character live.
void BM_FrameOfLargestLevel(benchmark::State& state) {
    BootedGame game(7);
    Vector3Args touch;
    EventRunner::HoldStart(&touch);
    game.world->RunSeconds(5.0f);
    for (auto _ : state) game.world->Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameOfLargestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
