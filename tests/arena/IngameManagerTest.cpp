/*
 * Exercises the arena manager's rules without real castles: falls are raised as events, and the
 * tests then read the win, the bridges left, the aiming points and the painted floors. MakeManager
 * comes first because Spec appends to the manager it stored. Where a test depends on what the
 * manager does at its start, such as listening for falls or painting islands, it runs one frame
 * after filling the fields and before raising anything.
 */
#include "ArenaFixture.h"
#include "arena/BridgeControl.h"
#include "arena/IngameManager.h"
#include "arena/TriggerSuccess.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventRunner.h"
#include "framework/utility/DeveloperKeys.h"

using namespace Tandrix::Managers::Events;
using test::ArenaTest;

namespace {

class IngameManagerTest : public ArenaTest {
protected:
    IngameManager* MakeManager(bool multi) {
        manager = Make("Arena")->AddComponent<IngameManager>();
        manager->multiIsland = multi;
        return manager;
    }
    BridgeControl* Bridge(const std::string& name) { return Make(name)->AddComponent<BridgeControl>(); }
    engine::Transform* Point(const std::string& name) { return &Make(name)->transform(); }
    // Describes one bridge by the two teams it joins. The points follow the order of the teams,
    // dirA for a and dirB for c, and the direction lookups rely on that pairing.
    void Spec(BridgeControl* b, EnemyType a, EnemyType c) {
        manager->multigameBridges.push_back({b, {a, c}, {Point("dirA"), Point("dirB")}});
    }
    IngameManager* manager = nullptr;
};

TEST_F(IngameManagerTest, MultiIslandWinNeedsEnoughFallenTowers) {
    struct Case {
        const char* name;
        std::vector<std::pair<EnemyType, EnemyType>> links;
        std::vector<EnemyType> falls;
        std::vector<int> successAfter;  // LevelSuccess count after each fall
    };
    using E = EnemyType;
    // Both arenas are won on the second fall. In the ring Enemy1 is still standing then, so a win
    // does not need every enemy tower down. The third fall in the first row must not raise success
    // again.
    const std::vector<Case> cases = {
        {"three islands, three bridges", {{E::None, E::Enemy1}, {E::None, E::Enemy2}, {E::Enemy1, E::Enemy2}},
         {E::Enemy1, E::Enemy2, E::None}, {0, 1, 1}},
        {"four islands in a ring", {{E::None, E::Enemy1}, {E::Enemy1, E::Enemy2}, {E::Enemy2, E::Enemy3}, {E::Enemy3, E::None}},
         {E::Enemy2, E::Enemy3}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus->AutoUnregister(nullptr);
        MakeManager(true);
        for (auto [a, b] : c.links) Spec(Bridge("b"), a, b);
        int* success = Count(EventTypes::LevelSuccess);
        Frames(1);
        for (size_t i = 0; i < c.falls.size(); ++i) {
            EnemyTypeArgs args(c.falls[i]);
            // The manager reacts inside the call, so the count is read at once, with no frame in
            // between.
            ArenaEventRunner::TowerDetroyed(&args);
            EXPECT_EQ(*success, c.successAfter[i]) << "after fall " << i;
        }
        // Once won, further falls are not even counted.
        const int counted = manager->towerDestroyed;
        EnemyTypeArgs again(EnemyType::Enemy3);
        ArenaEventRunner::TowerDetroyed(&again);
        EXPECT_TRUE(manager->done);
        EXPECT_EQ(manager->towerDestroyed, counted);
        EXPECT_EQ(*success, 1);
        engine::DestroyImmediate(&manager->sceneObject());
    }
}

TEST_F(IngameManagerTest, TowerCrashedWithoutTeamCountsButRemovesNothing) {
    MakeManager(true);
    Spec(Bridge("a"), EnemyType::None, EnemyType::Enemy1);
    Spec(Bridge("b"), EnemyType::None, EnemyType::Enemy2);
    Spec(Bridge("c"), EnemyType::Enemy1, EnemyType::Enemy2);
    Frames(1);
    // An event with the wrong argument type names no team. The manager still adds one to its tower
    // count but cannot tell which bridges to drop, so all three specs stay.
    IntArgs wrong(3);
    bus->InvokeEvent(ArenaEvents::TowerDestroyed, &wrong);
    EXPECT_EQ(manager->towerDestroyed, 1);
    EXPECT_EQ(manager->multigameBridges.size(), 3u);
}

// Two falls win both tables above; with multiIsland off they raise no success and leave done
// false.
TEST_F(IngameManagerTest, SingleIslandNeverWinsThroughTowerCount) {
    MakeManager(false);
    Spec(Bridge("a"), EnemyType::None, EnemyType::Enemy1);
    int* success = Count(EventTypes::LevelSuccess);
    Frames(1);
    EnemyTypeArgs args(EnemyType::Enemy1);
    ArenaEventRunner::TowerDetroyed(&args);
    ArenaEventRunner::TowerDetroyed(&args);
    EXPECT_EQ(*success, 0);
    EXPECT_FALSE(manager->done);
}

TEST_F(IngameManagerTest, GetBridgeSkipsFallenIslandsAndReturnsNoneWithoutCandidates) {
    MakeManager(true);
    BridgeControl* pe1 = Bridge("p-e1");
    BridgeControl* pe2 = Bridge("p-e2");
    BridgeControl* e1e2 = Bridge("e1-e2");
    Spec(pe1, EnemyType::None, EnemyType::Enemy1);
    Spec(pe2, EnemyType::None, EnemyType::Enemy2);
    Spec(e1e2, EnemyType::Enemy1, EnemyType::Enemy2);
    Frames(1);
    // This fall rules out p-e1 and e1-e2, since Enemy1 is at one end of each, and leaves p-e2 as
    // the only answer for both of its teams. Enemy1 has no bridge left and Enemy3 never had one,
    // so both get null.
    EnemyTypeArgs fall(EnemyType::Enemy1);
    ArenaEventRunner::TowerDetroyed(&fall);
    // The pick among candidates can vary, so one correct answer proves little; fifty calls make a
    // stray fallen bridge likely to show.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(manager->GetBridge(EnemyType::Enemy2), pe2);
        EXPECT_EQ(manager->GetBridge(EnemyType::None), pe2);
    }
    EXPECT_EQ(manager->GetBridge(EnemyType::Enemy1), nullptr);
    EXPECT_EQ(manager->GetBridge(EnemyType::Enemy3), nullptr);
}

TEST_F(IngameManagerTest, GetBridgeDrawsEveryCandidate) {
    MakeManager(true);
    BridgeControl* a = Bridge("a");
    BridgeControl* b = Bridge("b");
    Spec(a, EnemyType::None, EnemyType::Enemy1);
    Spec(b, EnemyType::Enemy1, EnemyType::Enemy2);
    bool sawA = false, sawB = false;
    // Enemy1 is on both bridges, at different ends of the pairs. With an even draw, the chance of
    // missing one of them in 100 calls is 2 * 0.5^100, so chance will not fail this test.
    for (int i = 0; i < 100; ++i) {
        BridgeControl* got = manager->GetBridge(EnemyType::Enemy1);
        sawA |= got == a;
        sawB |= got == b;
    }
    EXPECT_TRUE(sawA && sawB);
}

TEST_F(IngameManagerTest, DirectionLookups) {
    MakeManager(false);
    EXPECT_EQ(manager->GetDirectionMulti(nullptr, EnemyType::None), nullptr) << "no specs";
    std::vector<engine::Transform*> ai = {Point("ai0"), Point("ai1"), Point("ai2"), Point("ai3")};
    for (auto* t : ai) manager->aiDirectionPos.emplace_back(t);
    manager->playerDirectionPos = Point("player");
    struct Case {
        UnitType u;
        EnemyType e;
        engine::Transform* want;
    };
    // The mapping leaves a gap: Enemy1 uses point 0, Enemy2 point 1 and Enemy3 point 3, while None
    // shares 0 with Enemy1. Player and None units get the player's point even with an enemy team
    // set.
    for (const Case& c : std::vector<Case>{{UnitType::Enemy, EnemyType::Enemy3, ai[3]},
                                           {UnitType::Enemy, EnemyType::Enemy2, ai[1]},
                                           {UnitType::Enemy, EnemyType::Enemy1, ai[0]},
                                           {UnitType::Enemy, EnemyType::None, ai[0]},
                                           {UnitType::Player, EnemyType::Enemy3, manager->playerDirectionPos.get()},
                                           {UnitType::None, EnemyType::Enemy2, manager->playerDirectionPos.get()}})
        EXPECT_EQ(manager->GetDirection(c.u, c.e), c.want) << int(c.u) << "/" << int(c.e);
    // Too few points: none, never element 2.
    manager->aiDirectionPos.resize(3);
    EXPECT_EQ(manager->GetDirection(UnitType::Enemy, EnemyType::Enemy3), nullptr);

    BridgeControl* b = Bridge("b");
    BridgeControl* other = Bridge("other");
    Spec(Bridge("first"), EnemyType::None, EnemyType::Enemy1);
    Spec(b, EnemyType::Enemy1, EnemyType::Enemy2);
    EXPECT_EQ(manager->GetDirectionMulti(b, EnemyType::Enemy2), manager->multigameBridges[1].directionRef[1].get());
    EXPECT_EQ(manager->GetDirectionMulti(b, EnemyType::Enemy1), manager->multigameBridges[1].directionRef[0].get());
    // A bridge without a spec falls back to the first spec's first point, although Enemy1 is
    // second in that pair. The index lookup falls back to 0 too, so 0 can mean the first bridge or
    // an unknown one.
    EXPECT_EQ(manager->GetDirectionMulti(other, EnemyType::Enemy1), manager->multigameBridges[0].directionRef[0].get());
    EXPECT_EQ(manager->GetIndexOfPlayerBridge(b), 1);
    EXPECT_EQ(manager->GetIndexOfPlayerBridge(other), 0);
}

TEST_F(IngameManagerTest, PaintsIslandsWithOneFloorMaterial) {
    auto env = std::make_unique<EnvorimentScriptable>();
    std::vector<std::unique_ptr<engine::Material>> mats;
    for (int i = 0; i < 3; ++i) {
        mats.push_back(std::make_unique<engine::Material>());
        env->_floorMats.emplace_back(mats.back().get());
    }
    engine::Material authored;
    for (bool hexagon : {false, true}) {
        SCOPED_TRACE(hexagon ? "hexagon" : "plain");
        MakeManager(false);
        manager->hexagon = hexagon;
        manager->EnvorimentScriptable = env.get();
        std::vector<engine::MeshRenderer*> islands;
        for (int i = 0; i < 3; ++i) {
            islands.push_back(Make("island")->AddComponent<engine::MeshRenderer>());
            islands.back()->SetSharedMaterial(&authored);
            manager->_island.emplace_back(islands.back());
        }
        Frames(1);
        // Which floor was chosen does not matter, only that the islands agree, so the first
        // island's floor is the reference. Hexagon islands keep the authored material in slot 0
        // and gain the floor in slot 1; plain ones have theirs replaced.
        engine::Material* floor = hexagon ? islands[0]->sharedMaterials.at(1).get() : islands[0]->sharedMaterial();
        ASSERT_NE(floor, &authored);
        for (auto* r : islands) {
            if (hexagon) {
                ASSERT_EQ(r->sharedMaterials.size(), 2u);
                EXPECT_EQ(r->sharedMaterials[0].get(), &authored);
                EXPECT_EQ(r->sharedMaterials[1].get(), floor);
            } else {
                EXPECT_EQ(r->sharedMaterial(), floor);
            }
        }
        engine::DestroyImmediate(&manager->sceneObject());
    }
}

// With nothing to choose from, painting is skipped but the start must carry on: the tower count of
// 1 shows that the manager still listens for falls.
TEST_F(IngameManagerTest, NoFloorMaterialsLeavesIslandsButStillCountsTowers) {
    auto env = std::make_unique<EnvorimentScriptable>();
    engine::Material authored;
    MakeManager(true);
    manager->EnvorimentScriptable = env.get();
    auto* island = Make("island")->AddComponent<engine::MeshRenderer>();
    island->SetSharedMaterial(&authored);
    manager->_island.emplace_back(island);
    Frames(1);
    EXPECT_EQ(island->sharedMaterial(), &authored);
    EnemyTypeArgs args(EnemyType::Enemy1);
    ArenaEventRunner::TowerDetroyed(&args);
    EXPECT_EQ(manager->towerDestroyed, 1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(IngameManagerTest, SKeyRaisesSuccessEvenAfterTheLevelEndedOnlyForTheDeveloper) {
    MakeManager(false);
    // Set beforehand to show that the key works regardless of it.
    manager->done = true;
    int* success = Count(EventTypes::LevelSuccess);
    Frames(1);
    engine::Input::ScriptKeyDown(engine::Key::S);
    Frames(1);
    EXPECT_EQ(*success, 0) << "without --debug or the overlay the key does nothing";
    // The key must be up for a frame before it goes down again, or the second press would count as
    // still held.
    engine::Input::ScriptKeyUp(engine::Key::S);
    Frames(1);
    Tandrix::Utility::DeveloperKeys::Get().debugOption = true;
    engine::Input::ScriptKeyDown(engine::Key::S);
    Frames(1);
    EXPECT_EQ(*success, 1);
    Frames(1);  // held, not pressed again
    EXPECT_EQ(*success, 1);
}

TEST_F(IngameManagerTest, TriggerSuccessOperations) {
    auto* t = Make("debug")->AddComponent<TriggerSuccess>();
    int* success = Count(EventTypes::LevelSuccess);
    int* restart = Count(EventTypes::LevelRestart);
    // Stored first so that the missing key at the end proves ResetAll deleted it.
    engine::Prefs::SetInt("Level", 7);
    t->Win();
    EXPECT_EQ(*success, 1);
    t->ResetAll();
    EXPECT_EQ(*restart, 1);
    EXPECT_FALSE(engine::Prefs::HasKey("Level"));
}

}  // namespace
