// Taking a pooled copy and handing it back: the path every brick, effect and currency piece takes
// during play.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/AnimTypes.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "services/PoolingManager.h"
#include "services/ServicesTypes.h"

using namespace Tandrix::Managers;

namespace {

struct PoolRig {
    test::OwnedWorld world;
    std::unique_ptr<ScriptablePooling> table = std::make_unique<ScriptablePooling>();
    PoolingManager* pool = nullptr;

    explicit PoolRig(int count) {
        engine::SetConsoleLogging(false);
        engine::RegisterRenderTypes();
        engine::RegisterAnimTypes();
        engine::RegisterUiTypes();
        engine::RegisterPhysicsTypes();
        Tandrix::RegisterFrameworkTypes();
        Tandrix::RegisterServicesTypes();
        PoolObject e;
        e.objectPrefab =
            engine::AssetDatabase::Get().LoadTemplate("templates/pool/BrickPlayer.template.json");
        e.poolName = "Currency";
        e.objectCount = count;
        e.goBackOnDisable = true;
        table->poolObjects.push_back(e);
        pool = world.CreateObject("Pool")->AddComponent<PoolingManager>();
        pool->poolParent = &world.CreateObject("PoolParent")->transform();
        pool->poolingData = table.get();
        pool->Initialize(nullptr);
    }
};

// One take at a position and its return by deactivation.
void BM_PoolTakeAndReturn(benchmark::State& state) {
    PoolRig rig(static_cast<int>(state.range(0)));
    engine::Vector3 at{1, 0, 2};
    for (auto _ : state) {
        engine::SceneObject* c =
            rig.pool->GetGameObjectById(PoolID::Currency, at, engine::Quaternion::identity());
        c->SetActive(false);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_PoolTakeAndReturn)->Arg(1)->Arg(60);

// A burst: take 32 copies, then return them all (the queue cycles through its ring).
void BM_PoolBurstOf32(benchmark::State& state) {
    PoolRig rig(60);
    engine::SceneObject* taken[32];
    for (auto _ : state) {
        for (auto*& c : taken) c = rig.pool->GetGameObjectById(PoolID::Currency, engine::Vector3{0, 1, 0});
        for (auto* c : taken) c->SetActive(false);
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_PoolBurstOf32);

// What a reset at a level end costs with every copy idle (the usual case) and with 30 out.
void BM_PoolReset(benchmark::State& state) {
    PoolRig rig(240);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < state.range(0); ++i) rig.pool->GetGameObjectById(PoolID::Currency);
        state.ResumeTiming();
        rig.pool->ResetPool(nullptr);
    }
}
BENCHMARK(BM_PoolReset)->Arg(0)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
