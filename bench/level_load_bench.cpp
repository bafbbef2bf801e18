// The level flow's costs: the stored level list round trip (every load and every success) and a
// whole reload through the loader scene (restart -> LevelLoaded -> loader gone), headless.

#include <benchmark/benchmark.h>

#include "app/Registration.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Profile.h"
#include "engine/render/RenderTypes.h"
#include "framework/FrameworkTypes.h"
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
        engine::World world;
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

}  // namespace

BENCHMARK_MAIN();
