// Event dispatch cost per handler call, for plain owners and for engine objects (held weakly).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Behaviour.h"
#include "support/OwnedWorld.h"
#include "framework/events/EventManager.h"
#include "framework/utility/Delayer.h"

using namespace Tandrix::Managers::Events;

namespace {

struct PlainListener {
    int hits = 0;
    void On(EventArgs*) { ++hits; }
};

class ListenerBehaviour : public engine::Behaviour {
public:
    int hits = 0;
    void On(IntArgs* a) { hits += a->value; }
};

void BM_DispatchPlainOwner(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EventManager bus;
    bus.Initialize();
    std::vector<PlainListener> listeners(static_cast<size_t>(n));
    for (auto& l : listeners)
        bus.Register(EventTypes::CurrencyEarned, EventHandler::Of(&l, &PlainListener::On));
    for (auto _ : state) bus.InvokeEvent(EventTypes::CurrencyEarned, nullptr);
    benchmark::DoNotOptimize(listeners.front().hits);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_handler"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchPlainOwner)->Arg(1)->Arg(10)->Arg(100);

// A game's own kind, numbered past the framework's.
constexpr EventTypes kGameKind{27};

void BM_DispatchEngineOwnerTypedRecord(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test::OwnedWorld world;
    EventManager bus;
    bus.Initialize();
    for (int i = 0; i < n; ++i) {
        auto* b = world.CreateObject("listener")->AddComponent<ListenerBehaviour>();
        bus.Register(kGameKind, EventHandler::Of(b, &ListenerBehaviour::On));
    }
    IntArgs args(1);
    for (auto _ : state) bus.InvokeEvent(kGameKind, &args);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_handler"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchEngineOwnerTypedRecord)->Arg(1)->Arg(10)->Arg(100);

void BM_StationaryChannel(benchmark::State& state) {
    EventManager bus;
    bus.Initialize();
    PlainListener l;
    bus.RegisterOnStationary(EventHandler::Of(&l, &PlainListener::On));
    Vector3Args v(0.5f, 0.25f, 0);
    for (auto _ : state) bus.RunOnStationary(&v);
    benchmark::DoNotOptimize(l.hits);
}
BENCHMARK(BM_StationaryChannel);

// A whole frame of an otherwise empty runtime: what the delay benchmark's frames cost without
// any delay.
void BM_EmptyWorldFrame(benchmark::State& state) {
    test::OwnedWorld world;
    for (auto _ : state) world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyWorldFrame);

// Frames with pending delays that are not yet due (the steady state of a level); the frame of an
// empty runtime (above) is the part that is not the delays'.
void BM_DelayerFramePoll(benchmark::State& state) {
    test::OwnedWorld world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) Tandrix::Utility::Delayer::Delay(1e9f, [] {});
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.counters["ns_per_delay"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayerFramePoll)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
