// Per-frame cost of live tweens and timer streams, and heap allocations per frame in steady state.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "support/OwnedWorld.h"
#include "engine/timers/Timers.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace {

using namespace engine;

// Live float tweens through a getter and a setter, on every ease in turn and looping for ever
// (yoyo), updated by the manager alone: ns per tween per frame, setter calls included.
void BM_FloatTweensUpdate(benchmark::State& state) {
    test::OwnedWorld world;
    const int n = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f + i % 7)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(static_cast<Ease>(i % 31));
    }
    auto& m = world.GetSystem<TweenManager>();
    m.Update(1.0f / 60, 1.0f / 60);  // start them all
    long long before = bench::Allocations();
    for (auto _ : state) {
        m.Update(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloatTweensUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Transform tweens through whole frames, with a steady churn: every frame some finish and as many
// are made again from the pool.
void BM_TransformTweensChurnFrame(benchmark::State& state) {
    test::OwnedWorld world;
    const int n = static_cast<int>(state.range(0));
    std::vector<Transform*> ts;
    for (int i = 0; i < n; ++i) ts.push_back(&world.CreateObject("t")->transform());
    std::vector<TweenHandle> handles(static_cast<size_t>(n));
    int next = 0;
    auto restart = [&](int i) {
        handles[static_cast<size_t>(i)] = Tween::Move(
            *ts[static_cast<size_t>(i)], Vector3{float(i % 13), 1, float(i % 5)}, 0.5f + (i % 10) * 0.05f);
    };
    for (int i = 0; i < n; ++i) restart(i);
    for (int f = 0; f < 120; ++f) {  // warm the pool
        world.Step(1.0f / 60);
        for (int k = 0; k < n / 50; ++k, next = (next + 1) % n)
            if (!handles[static_cast<size_t>(next)].IsActive()) restart(next);
    }
    long long before = bench::Allocations();
    for (auto _ : state) {
        world.Step(1.0f / 60);
        for (int k = 0; k < n / 50; ++k, next = (next + 1) % n)
            if (!handles[static_cast<size_t>(next)].IsActive()) restart(next);
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TransformTweensChurnFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TimerStreamsFrame(benchmark::State& state) {
    test::OwnedWorld world;
    const int n = static_cast<int>(state.range(0));
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 2)
            Timers::EveryUpdate().Subscribe([&sum](int64_t t) { sum += t; });
        else
            Timers::Interval(0.05f + (i % 10) * 0.01f).Subscribe([&sum](int64_t t) { sum += t; });
    }
    world.Step(1.0f / 60);
    long long before = bench::Allocations();
    for (auto _ : state) world.Step(1.0f / 60);
    benchmark::DoNotOptimize(sum);
    state.counters["ns_per_stream"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimerStreamsFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the goal line of the float tween update.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    double nsPerTween = -1;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_name.function_name == "BM_FloatTweensUpdate" && r.run_name.args == "10000" &&
                (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median"))
                nsPerTween = r.GetAdjustedCPUTime() * 1e3 / 10000;  // microseconds per frame of 10000
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.nsPerTween >= 0)
        std::printf("goal: float tween update ns per tween per frame %.1f vs 3\n", reporter.nsPerTween);
    benchmark::Shutdown();
    return 0;
}
