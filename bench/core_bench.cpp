// Frame cost of the object model: idle behaviours (visited once, then dropped from the per-frame
// lists) and behaviours that do override Update.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// What a contact callback pays to classify the other object: an interned tag against a constant
// (0), a compare by name (1), and a string compare against a name made from a literal on each call,
// as tags were compared before they were interned (2).
void BM_CompareTag(benchmark::State& state) {
    test::OwnedWorld world;
    const char* names[] = {"Bridge", "Collectable", "Water", "BridgeArea", "Castle", "Player", "AI", "Lava"};
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 64; ++i) {
        objects.push_back(world.CreateObject("o"));
        objects.back()->SetTag(names[i % 8]);
    }
    const Tag water("Water");
    const int64_t way = state.range(0);
    for (auto _ : state) {
        int hits = 0;
        for (SceneObject* o : objects) {
            if (way == 0)
                hits += o->CompareTag(water);
            else if (way == 1)
                hits += o->CompareTag("Water");
            else
                hits += o->tag() == std::string("Water");
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
    state.SetLabel(way == 0 ? "by id" : way == 1 ? "by name" : "as strings");
}
BENCHMARK(BM_CompareTag)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
