// Frame cost of the object model: idle behaviours (visited once, then dropped from the per-frame
// lists) and behaviours that do override Update.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "support/OwnedWorld.h"

using namespace engine;

namespace {

class IdleBehaviour : public Behaviour {};

class Spinner : public Behaviour {
public:
    float angle = 0;
    void Update() override { angle += Time::deltaTime() * 90.0f; }
};

void BM_FrameIdleBehaviours(benchmark::State& state) {
    SetConsoleLogging(false);
    test::OwnedWorld world;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("idle")->AddComponent<IdleBehaviour>();
    world.RunFrames(2);
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameIdleBehaviours)->Arg(10000);

void BM_FrameUpdatingBehaviours(benchmark::State& state) {
    SetConsoleLogging(false);
    test::OwnedWorld world;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("spin")->AddComponent<Spinner>();
    world.RunFrames(2);
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdatingBehaviours)->Arg(1000)->Arg(10000);

void BM_TransformHierarchyMove(benchmark::State& state) {
    test::OwnedWorld world;
    SceneObject* root = world.CreateObject("root");
    Transform* parent = &root->transform();
    for (int i = 0; i < 20; ++i) {
        SceneObject* c = SceneObject::Create("c", parent);
        c->transform().SetLocalPosition({0, 1, 0});
        parent = &c->transform();
    }
    float x = 0;
    for (auto _ : state) {
        root->transform().SetPosition({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(parent->position());
    }
}
BENCHMARK(BM_TransformHierarchyMove);

}  // namespace

BENCHMARK_MAIN();
