// Frame cost of a level-sized crowd: one player and seven computer characters from the real
// templates walking their rounds on a floor.
#include <benchmark/benchmark.h>

#include "arena/ArenaTypes.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "arena/IngameManager.h"
#include "characters/AiMovement.h"
#include "characters/CharactersTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "framework/FrameworkTypes.h"
#include "services/ServicesTypes.h"

static void BM_CharacterCrowdFrame(benchmark::State& state) {
    engine::SetConsoleLogging(false);
    // Registration has to come before the InstantiateTemplate calls, which build the characters
    // from JSON files and need the component types known by then.
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    Tandrix::RegisterFrameworkTypes();
    Tandrix::RegisterServicesTypes();
    RegisterArenaTypes();
    RegisterCharactersTypes();
    test::OwnedWorld world;
    engine::SceneObject* floor = world.CreateObject("Floor");
    floor->SetTag("IslandEnemy");
    // Half the box's height of 1 below zero puts the floor's top at y = 0, just under the 0.14 at
    // which holders and characters are placed.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
    world.CreateObject("Arena")->AddComponent<IngameManager>();
    auto* grid = world.CreateObject("Grid")->AddComponent<CollectableSpawner>();
    // Sixteen holders form a 4 by 4 grid with a spacing of 3, centred on the origin. The division
    // is done on integers, so i = 7 is column 3, row 1, at x = 4.5, z = -1.5.
    for (int i = 0; i < 16; ++i) {
        engine::SceneObject* h = world.CreateObject("Holder");
        h->transform().SetPosition({static_cast<float>(i % 4) * 3 - 4.5f, 0.14f, static_cast<float>(i / 4) * 3 - 4.5f});
        auto* holder = h->AddComponent<CollectableHolder>();
        holder->collecableType = UnitType::None;
        grid->_holders.emplace_back(holder);
    }
    const char* teams[] = {"Enemy1", "Enemy2", "Enemy3", "Companion", "Enemy1", "Enemy2", "Enemy3"};
    std::vector<AiMovement*> ais;
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject* o = engine::InstantiateTemplate(std::string("templates/characters/") + teams[i] + ".template.json");
        // The seven stand in a row from x = -3 to 3 on one side of the grid, with the player
        // opposite at z = 8.
        o->transform().SetPosition({static_cast<float>(i) - 3, 0.14f, -8});
        auto* ai = o->GetComponent<AiMovement>();
        // The spawner is assigned before Started is called below, so each character already has
        // its grid when it sets off.
        ai->_collectableSpawner = grid;
        ais.push_back(ai);
    }
    engine::InstantiateTemplate("templates/characters/Player.template.json")->transform().SetPosition({0, 0.14f, 8});
    // Frames run between building the scene and Started, and again before the loop, to keep
    // first-frame work out of the timing.
    world.RunFrames(2);
    for (AiMovement* ai : ais) ai->Started(nullptr);
    world.RunFrames(30);
    // Every iteration advances the same world, so the crowd moves on between samples and the
    // result averages over different moments of its rounds.
    for (auto _ : state) world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_CharacterCrowdFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
