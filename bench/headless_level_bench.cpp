// The largest shipped level (most scene objects and physics bodies once loaded) played headless
// with the autopilot, from the first touch to the result: CPU time per simulation tick (mean and
// p99, one thread), heap allocations per tick once play has settled (every allocator: the
// counter hooks malloc), and wall time per simulated second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Autopilot.h"
#include "app/Headless.h"
#include "app/Registration.h"
#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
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

int ShippedLevelCount() {
    int n = 0;
    for (int i = 1; i < 100; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "Level%02d.scene.json", i);
        std::error_code ec;
        if (!fs::exists(fs::path(BRICK_SOURCE_DIR) / "content" / "scenes" / file, ec)) break;
        n = i;
    }
    return n;
}

// The loaded level scene of the session (neither the manager scene nor the loader).
engine::Scene* LevelScene(test::OwnedWorld& world) {
    for (auto& s : world.scenes())
        if (s->name().rfind("Level", 0) == 0 && s->name() != "LevelLoaderScene") return s.get();
    return nullptr;
}

// Boots a fresh profile and runtime at the 1-based level, runs frames until the level scene is
// loaded, then hands the world, the session and the scene to `play`.
bool WithLevel(int level, const std::function<void(test::OwnedWorld&, app::HeadlessSession&, engine::Scene&)>& play) {
    std::string folder = (fs::temp_directory_path() / "headless-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return false;
    engine::Profile::SetFolder(folder);
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::SetConsoleLogging(false);
    app::RegisterAllTypes();
    bool ok = false;
    {
        test::OwnedWorld world;
        world.random().InitState(1);
        // Progress as if the earlier levels were won in the first pass through the list.
        engine::Prefs::SetInt("Level", level - 1);
        engine::Prefs::DeleteKey("LevelList");
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        app::Options options;
        options.headless = true;
        options.levels = 1;
        options.startLevel = level;
        app::HeadlessSession session(world, options);
        // The bench drives its own autopilot so that its allocations can be told apart.
        session.SetAutopilotEnabled(false);
        engine::Scene* scene = nullptr;
        for (int f = 0; f < 60 * 20 && !(scene = LevelScene(world)); ++f) session.Step();
        if (scene) {
            play(world, session, *scene);
            ok = true;
        }
        world.Quit();
    }
    engine::SetConsoleLogging(true);
    engine::Profile::ClearFolder();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return ok;
}

struct Pick {
    int level = -1;
    std::string scene;
    int objects = 0, bodies = 0;
};

// The level with the most scene objects plus colliders and bodies (what the simulation carries).
Pick LargestLevel() {
    Pick best;
    const int n = ShippedLevelCount();
    for (int level = 1; level <= n; ++level) {
        WithLevel(level, [&](test::OwnedWorld&, app::HeadlessSession&, engine::Scene& scene) {
            int objects = 0, bodies = 0;
            scene.ForEachObject([&](engine::SceneObject* o) {
                ++objects;
                for (auto& c : o->components())
                    if (dynamic_cast<engine::Collider*>(c.get()) || dynamic_cast<engine::Rigidbody*>(c.get()))
                        ++bodies;
            });
            if (objects + bodies > best.objects + best.bodies) best = {level, scene.name(), objects, bodies};
        });
    }
    return best;
}

// BENCH_ALLOC_SITES=N prints the N most frequent call stacks of steady-tick allocations.
int g_traceSites = 0;

struct Figures {
    bool valid = false;
    double tickMeanMs = 0, tickP99Ms = 0, allocsPerTick = 0, pilotAllocsPerTick = 0, wallMsPerGameSecond = 0;
    bool countsMalloc = false;
} g_figures;

void BM_HeadlessLargestLevel(benchmark::State& state) {
    static const Pick pick = LargestLevel();
    if (pick.level < 0) {
        state.SkipWithError("no shipped level found");
        return;
    }
    std::vector<double> tickCpu;
    tickCpu.reserve(60 * 700);
    double gameSeconds = 0, wallSeconds = 0;
    int64_t steadyTicks = 0, steadyFrameAllocs = 0, steadyPilotAllocs = 0;
    std::string outcome;

    for (auto _ : state) {
        state.PauseTiming();
        WithLevel(pick.level, [&](test::OwnedWorld& world, app::HeadlessSession& session, engine::Scene&) {
            app::Autopilot pilot(world);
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
                tickCpu.push_back(cpu1 - cpu0);
                // Settled: the first seconds of play (pools filling, first plans) are left out.
                if (world.time().time - startedAt > 5.0) {
                    if (g_traceSites) bench::TraceAllocations(true);
                    ++steadyTicks;
                    steadyPilotAllocs += a1 - a0;
                    steadyFrameAllocs += a2 - a1;
                }
            }
            bench::TraceAllocations(false);
            wallSeconds += WallSeconds() - wall0;
            gameSeconds += world.time().time - game0;
            outcome = session.results().empty() ? "unfinished" : session.results().front().outcome;
            state.PauseTiming();
        });
        state.ResumeTiming();
    }

    std::sort(tickCpu.begin(), tickCpu.end());
    double sum = 0;
    for (double s : tickCpu) sum += s;
    const double mean = tickCpu.empty() ? 0 : sum / static_cast<double>(tickCpu.size());
    const double p99 = tickCpu.empty() ? 0 : tickCpu[std::min(tickCpu.size() - 1, tickCpu.size() * 99 / 100)];
    const double ticks = static_cast<double>(std::max<int64_t>(steadyTicks, 1));
    state.SetLabel(pick.scene + " (" + std::to_string(pick.objects) + " objects, " + std::to_string(pick.bodies) +
                   " colliders and bodies) " + outcome);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(wallSeconds > 0 ? gameSeconds / wallSeconds : 0);
    state.counters["tick_cpu_mean_us"] = benchmark::Counter(mean * 1e6);
    state.counters["tick_cpu_p99_us"] = benchmark::Counter(p99 * 1e6);
    state.counters["allocs_per_tick"] = benchmark::Counter(static_cast<double>(steadyFrameAllocs) / ticks);
    state.counters["autopilot_allocs_per_tick"] = benchmark::Counter(static_cast<double>(steadyPilotAllocs) / ticks);
    g_figures = {true,
                 mean * 1e3,
                 p99 * 1e3,
                 static_cast<double>(steadyFrameAllocs + steadyPilotAllocs) / ticks,
                 static_cast<double>(steadyPilotAllocs) / ticks,
                 gameSeconds > 0 ? wallSeconds * 1e3 / gameSeconds : 0,
                 bench::CountsMalloc()};
}
BENCHMARK(BM_HeadlessLargestLevel)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (const char* sites = std::getenv("BENCH_ALLOC_SITES")) g_traceSites = std::atoi(sites);
    benchmark::RunSpecifiedBenchmarks();
    if (g_traceSites > 0) bench::PrintAllocationSites(g_traceSites);
    if (g_figures.valid) {
        const Figures& f = g_figures;
        std::printf("goal: tick mean ms %.3f vs 0.40\n", f.tickMeanMs);
        std::printf("goal: tick p99 ms %.3f vs 1.00\n", f.tickP99Ms);
        std::printf("goal: heap allocations per steady tick (%s, autopilot %.2f of them) %.2f vs 0\n",
                    f.countsMalloc ? "every allocator" : "operator new only", f.pilotAllocsPerTick,
                    f.allocsPerTick);
        // 40 times real time is 25 ms of wall time per simulated second.
        std::printf("goal: wall ms per simulated second %.1f vs 25\n", f.wallMsPerGameSecond);
    }
    benchmark::Shutdown();
    return 0;
}
