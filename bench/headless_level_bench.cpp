// A whole level of the largest shipped arena played headless with the autopilot, from the first
// touch to the result: simulated game seconds per wall second, CPU time per frame (mean and p99),
// and heap allocations per frame once play has settled (the frame's own and the autopilot's).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Headless.h"
#include "app/Registration.h"
#include "AllocationCounter.h"
#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"


namespace {

namespace fs = std::filesystem;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The shipped level with the most authored content (the biggest scene file), as a stored
// "Level" index: a fresh level list plays the scenes in their authored order.
int LargestShippedLevel(std::string* name) {
    int best = -1;
    std::uintmax_t bestSize = 0;
    for (int i = 1; i < 100; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "Level%02d", i);
        const fs::path p =
            fs::path(BRICK_SOURCE_DIR) / "content" / "scenes" / (std::string(file) + ".scene.json");
        std::error_code ec;
        if (!fs::exists(p, ec)) break;
        const std::uintmax_t size = fs::file_size(p, ec);
        if (!ec && size > bestSize) {
            bestSize = size;
            best = i - 1;
            *name = file;
        }
    }
    return best;
}

void BM_HeadlessLargestLevel(benchmark::State& state) {
    std::string sceneName;
    const int level = LargestShippedLevel(&sceneName);
    if (level < 0) {
        state.SkipWithError("no shipped level found");
        return;
    }
    std::vector<double> frameCpu;
    frameCpu.reserve(60 * 700);
    double gameSeconds = 0, wallSeconds = 0;
    int64_t steadyFrames = 0, steadyFrameAllocs = 0, steadyPilotAllocs = 0;
    std::string outcome;

    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = (fs::temp_directory_path() / "headless-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        engine::Profile::SetFolder(folder);
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
        engine::SetConsoleLogging(false);
        app::RegisterAllTypes();
        {
            engine::World writer;
            engine::Prefs::SetInt("Level", level);
            engine::Prefs::Save();
        }
        {
            engine::World world;
            world.random().InitState(1);
            engine::SceneManager::Get().LoadSceneNow("ManagerScene");
            app::Options options;
            options.headless = true;
            options.levels = 1;
            app::HeadlessSession session(world, options);
            // The bench drives its own autopilot so that its allocations can be told apart.
            session.SetAutopilotEnabled(false);
            app::Autopilot pilot(world);
            // Up to the level start (boot, loader, first touch) is not part of the level.
            for (int f = 0; f < 60 * 20 && !world.FindScene(sceneName); ++f) session.Step();
            double startedAt = -1;
            state.ResumeTiming();

            const double wall0 = WallSeconds();
            double game0 = world.time().time;
            for (int f = 0; f < 60 * 700 && session.results().empty(); ++f) {
                const double cpu0 = ThreadCpuSeconds();
                const int64_t a0 = bench::Allocations();
                pilot.Update();
                const int64_t a1 = bench::Allocations();
                session.Step();
                const int64_t a2 = bench::Allocations();
                const double cpu1 = ThreadCpuSeconds();
                if (startedAt < 0 && pilot.goal() != app::Autopilot::Goal::Idle) {
                    startedAt = world.time().time;
                    game0 = startedAt;
                }
                if (startedAt < 0) continue;
                frameCpu.push_back(cpu1 - cpu0);
                // Settled: the first seconds of play (pools filling, first plans) are left out.
                if (world.time().time - startedAt > 5.0) {
                    ++steadyFrames;
                    steadyPilotAllocs += a1 - a0;
                    steadyFrameAllocs += a2 - a1;
                }
            }
            wallSeconds += WallSeconds() - wall0;
            gameSeconds += world.time().time - game0;
            outcome = session.results().empty() ? "unfinished" : session.results().front().outcome;
            state.PauseTiming();
            world.Quit();
        }
        engine::SetConsoleLogging(true);
        engine::Profile::ClearFolder();
        std::error_code ec;
        fs::remove_all(folder, ec);
        state.ResumeTiming();
    }

    std::sort(frameCpu.begin(), frameCpu.end());
    double sum = 0;
    for (double s : frameCpu) sum += s;
    const double mean = frameCpu.empty() ? 0 : sum / static_cast<double>(frameCpu.size());
    const double p99 =
        frameCpu.empty() ? 0 : frameCpu[std::min(frameCpu.size() - 1, frameCpu.size() * 99 / 100)];
    state.SetLabel(sceneName + " " + outcome);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(wallSeconds > 0 ? gameSeconds / wallSeconds : 0);
    state.counters["game_s"] = benchmark::Counter(gameSeconds / static_cast<double>(state.iterations()));
    state.counters["frame_cpu_mean_us"] = benchmark::Counter(mean * 1e6);
    state.counters["frame_cpu_p99_us"] = benchmark::Counter(p99 * 1e6);
    const double frames = static_cast<double>(std::max<int64_t>(steadyFrames, 1));
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(steadyFrameAllocs) / frames);
    state.counters["autopilot_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(steadyPilotAllocs) / frames);
}
BENCHMARK(BM_HeadlessLargestLevel)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
