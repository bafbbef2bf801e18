/*
 * Plays the computer character's rounds on a small arena: collect bricks, head for the bridge,
 * cross it, walk to the opposing tower, start over. The fixture lays out the towers, the bridge
 * ends and the brick points, and each test fills the backpack by hand so that the brick count is
 * known exactly. A test changes the manager or the spawner first, then creates the character, lets
 * it settle for two frames and raises the level start. After that it steps time and reads the
 * state, the current target and the pose.
 */
#include "CharacterFixture.h"
#include "arena/BridgeControl.h"
#include "characters/CharacterFigure.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "arena/IngameManager.h"
#include "support/OwnedWorld.h"
#include "arena/RivalDifficulty.h"

namespace test {
namespace {

using engine::Vector3;

class AiMovementTest : public CharacterTest {
protected:
    // The arena runs along z: the AI tower at -14, the character at 0, the bridge entry at 6, its
    // exit at 10 and the player's tower at 14. A full round is therefore a walk in one direction.
    void SetUp() override {
        Floor("IslandEnemy", {0, 0, 0});
        manager = Make("Arena")->AddComponent<IngameManager>();
        bridge = Make("Bridge")->AddComponent<BridgeControl>();
        // Seen from the enemy island the bridge's ends swap: it enters at Exit and leaves at Enterence.
        entry = Point("Entry", {0, 0.14f, 6});
        exit = Point("Exit", {0, 0.14f, 10});
        manager->bridges.emplace_back(bridge);
        bridge->Exit = entry;
        bridge->Enterence = exit;
        manager->PlayerTowerPos = Point("PlayerTower", {0, 0.14f, 14});
        manager->AITowerPos = Point("AITower", {0, 0.14f, -14});
        spawner = Make("Grid")->AddComponent<CollectableSpawner>();
        // Two points on either side of the start give a collecting character somewhere to go.
        for (Vector3 p : {Vector3(3, 0.14f, 0), Vector3(-3, 0.14f, 0)}) AddBrickPoint(p);
    }

    engine::Transform* Point(const std::string& name, Vector3 at) {
        engine::SceneObject* o = Make(name);
        o->transform().SetPosition(at);
        return &o->transform();
    }
    void AddBrickPoint(Vector3 at) {
        engine::SceneObject* o = Make("Holder");
        o->transform().SetPosition(at);
        auto* h = o->AddComponent<CollectableHolder>();
        h->collecableType = UnitType::None;  // no bricks of its own: the tests fill the stacks
        spawner->_holders.emplace_back(h);
    }
    // The spawner is assigned before the scene-load step is run by hand. Tests that alter the
    // manager do so before calling this, so the character starts with the altered arena.
    AiMovement* Ai(const std::string& team, Vector3 at = {0, 0.14f, 0}) {
        auto* ai = Character(team, at)->GetComponent<AiMovement>();
        ai->_collectableSpawner = spawner;
        ai->OnSceneLoadComplete();
        return ai;
    }
    // Adds bricks straight to the backpack, so the count does not depend on walking or pick-ups.
    void Fill(AiMovement* ai, int n) {
        for (int i = 0; i < n; ++i) ai->backPack->AddBricks();
    }
    // Steps the world until the condition holds or s seconds have passed. The result tells which,
    // so a state that is never reached fails the test instead of blocking it.
    bool Until(const std::function<bool()>& f, float s) { return world.RunUntil(f, s, kFrame); }

    IngameManager* manager = nullptr;
    BridgeControl* bridge = nullptr;
    engine::Transform* entry = nullptr;
    engine::Transform* exit = nullptr;
    CollectableSpawner* spawner = nullptr;
};

TEST_F(AiMovementTest, NothingHappensBeforeTheStart) {
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    engine::Animator* a = ai->sceneObject().GetComponentInChildren<engine::Animator>();
    // A marker value: if the character set its pose before the start, the 7 would be overwritten.
    a->SetFloat("Type", 7);
    Vector3 at = ai->transform().position();
    Seconds(0.5f);
    EXPECT_EQ(a->GetFloat("Type"), 7.0f);
    EXPECT_LT((ai->transform().position() - at).magnitude(), 1e-3f);
}

TEST_F(AiMovementTest, BackpackCheckPassesAtExactlyTenBricks) {
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    // One short of the usual threshold; half a second of checks must not send it off.
    Fill(ai, 9);
    Seconds(0.5f);
    EXPECT_EQ(ai->movingState, MovingState::Collecting);
    Fill(ai, 1);
    Seconds(0.1f);
    EXPECT_EQ(ai->movingState, MovingState::MovingBridge);
    // Once it has set out, the backpack check is no longer running.
    EXPECT_FALSE(ai->checking());
}

// The level's rival table: the threshold and the first-attack wait decide when a rival sets out,
// and the speed factor how fast it runs; a companion keeps the usual rules.
TEST_F(AiMovementTest, RivalsFollowTheLevelsDifficultyTable) {
    RivalDifficulty table;
    table.bricksForBridge = 5;
    table.firstAttackDelay = 2.0f;
    table.speedFactor = 2.0f;
    // Set before the character is created. Half the usual ten bricks are then enough, but not
    // before two seconds have passed.
    manager->rivalDifficulty = &table;
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    // The threshold is met at once, so only the first-attack delay can keep it collecting at the
    // one-second mark.
    Fill(ai, 5);
    Seconds(1.0f);
    EXPECT_EQ(ai->movingState, MovingState::Collecting) << "waits for its first attack";
    EXPECT_TRUE(ai->backPack->holdBack) << "and takes no more bricks meanwhile";
    ASSERT_TRUE(Until([&] { return ai->movingState == MovingState::MovingBridge; }, 2.0f));
    EXPECT_FALSE(ai->backPack->holdBack);

    // Running: twice the usual speed (movement data speed - 1) towards the bridge.
    const Vector3 from = ai->transform().position();
    Seconds(0.2f);
    const float usual = ai->movementData->speed - 1.0f;
    // For a data speed of 5, the usual speed is 4 and the expected way is 2 x 4 x 0.2 = 1.6 units;
    // the tolerance allows for a frame or so of difference.
    EXPECT_NEAR((ai->transform().position() - from).magnitude(), 2.0f * usual * 0.2f, 0.15f);
}

TEST_F(AiMovementTest, ARoundGoesBridgeEntryExitTower) {
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    Fill(ai, 12);
    // Each state is checked together with its target as soon as it appears: CrossBridge with the
    // entry, Attack with the exit, GotoTower with the player's tower.
    ASSERT_TRUE(Until([&] { return ai->movingState == MovingState::CrossBridge; }, 10));
    EXPECT_EQ(ai->postoGO.get(), entry);
    ASSERT_TRUE(Until([&] { return ai->movingState == MovingState::Attack; }, 10));
    EXPECT_EQ(ai->postoGO.get(), exit);
    ASSERT_TRUE(Until([&] { return ai->movingState == MovingState::GotoTower; }, 10));
    EXPECT_EQ(ai->postoGO.get(), manager->PlayerTowerPos.get());
    ASSERT_TRUE(Until(
        [&] {
            return Vector3::Distance(ai->transform().position(), manager->PlayerTowerPos->position()) <=
                   AiMovement::kArrivalDistance;
        },
        10));
    // Stands in for the castle taking the bricks. An emptied pack is what lets the character leave
    // the tower.
    ai->backPack->DropCollectables();  // unloaded into the castle
    ASSERT_TRUE(Until([&] { return ai->movingState != MovingState::GotoTower; }, 1));
    // The way on from the tower is MovingBridge, not straight back to Collecting, although the
    // pack is empty.
    EXPECT_EQ(ai->movingState, MovingState::MovingBridge);
    EXPECT_TRUE(ai->donethrow);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AiMovementTest, WithoutABridgeItKeepsCollecting) {
    manager->bridges.clear();
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    // Ten bricks would normally send it off, so only the missing bridge keeps it collecting.
    Fill(ai, 10);
    Seconds(2.0f);
    EXPECT_EQ(ai->movingState, MovingState::Collecting);
    ASSERT_TRUE(ai->postoGO);
    // The target has to be a brick point, not a leftover bridge or tower position.
    EXPECT_NE(ai->postoGO->GetComponent<CollectableHolder>(), nullptr);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AiMovementTest, InEnemyAreaRule) {
    AiMovement* ai = Ai("Enemy1");
    struct Case {
        UnitType unit;
        FloorType floor;
        bool inEnemyArea;
    };
    // A unit is in the enemy area on the other side's floor. Both enemy floors count as home for
    // an enemy, so Enemy2 gives false, and no floor at all gives false for the player's side.
    const Case cases[] = {{UnitType::Enemy, FloorType::Player, true},   {UnitType::Enemy, FloorType::Enemy, false},
                          {UnitType::Enemy, FloorType::Enemy2, false},  {UnitType::Player, FloorType::Enemy, true},
                          {UnitType::Player, FloorType::Player, false}, {UnitType::Player, FloorType::None, false}};
    for (const Case& c : cases) {
        ai->charactertype = c.unit;
        ai->floorType = c.floor;
        EXPECT_EQ(ai->InEnemyArea(), c.inEnemyArea) << static_cast<int>(c.unit) << "/" << static_cast<int>(c.floor);
    }
}

TEST_F(AiMovementTest, InTheEnemyAreaTheCheckKeepsTheState) {
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    // With the ray left on, the floor under the character would replace the value set by hand.
    ai->targetLayer = engine::LayerMask{};  // no floor ray: the floor is set by hand here
    Fill(ai, 3);  // an empty stack would send it back to collecting anyway
    ai->floorType = FloorType::Player;
    ai->movingState = MovingState::Attack;
    Seconds(0.2f);
    EXPECT_EQ(ai->movingState, MovingState::Attack);
    // Back on its own floor the check applies again, and three bricks are below the threshold, so
    // it returns to collecting.
    ai->floorType = FloorType::Enemy;
    Seconds(0.2f);
    EXPECT_EQ(ai->movingState, MovingState::Collecting);
}

TEST_F(AiMovementTest, LevelEndPoses) {
    struct Case {
        bool success;
        const char* team;
        float type;
    };
    // The result is the player's: a failed level gives the enemy pose 2 and the companion 3, and a
    // success swaps them.
    const Case cases[] = {{false, "Enemy1", 2}, {false, "Companion", 3}, {true, "Enemy2", 3}, {true, "Companion", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        AiMovement* ai = Ai(c.team, {5, 0.14f, 5});
        Frames(2);
        Events::LevelStart();
        Frames(2);
        if (c.success)
            Events::LevelSuccess();
        else
            Events::LevelFail();
        Frames(1);
        EXPECT_FALSE(ai->started);
        EXPECT_EQ(TypeParam(&ai->sceneObject()), c.type);
        // Removed before the next case, so that its level events reach one character only.
        engine::DestroyImmediate(&ai->sceneObject());
    }
}

TEST_F(AiMovementTest, KnockDownGivesNoPushAndReturnsToCollecting) {
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    Fill(ai, 4);
    ai->movingState = MovingState::CrossBridge;
    ai->Drop(Vector3(10, 0, 0), true);
    // The second hit lands while the character is already down and must change nothing: still
    // down, still no bricks, still collecting.
    ai->Drop(Vector3(10, 0, 0), true);
    EXPECT_TRUE(ai->down);
    EXPECT_TRUE(ai->donethrow);
    EXPECT_EQ(ai->movingState, MovingState::Collecting);
    EXPECT_EQ(ai->backPack->NumberOfBrick(), 0);
    Frames(1);
    // A push of 10 was passed in, so a speed this low shows that it was not applied.
    EXPECT_LT(ai->rb->velocity().magnitude(), 0.5f);
    // Just over a second in, the character is in between: the ragdoll body is kinematic again and
    // the figure has left the Down pose, but it still counts as down. The flag clears within the
    // next 0.6 seconds.
    Seconds(1.05f);
    EXPECT_TRUE(ai->down);
    EXPECT_TRUE(ai->GetComponent<RagdollControl>()->_rigidbodies[0]->isKinematic());
    EXPECT_NE(ai->sceneObject().GetComponentInChildren<CharacterFigure>()->TargetPose(), CharacterFigure::Down);
    Seconds(0.6f);
    EXPECT_FALSE(ai->down);
}

TEST_F(AiMovementTest, TowerDestroyedDropsEverythingAndCollects) {
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    Fill(ai, 12);
    Seconds(0.2f);
    ASSERT_EQ(ai->movingState, MovingState::MovingBridge);
    // The destroyed tower is Enemy2's while the character is Enemy1, so the reaction is not
    // limited to its own team's tower.
    EnemyTypeArgs args(EnemyType::Enemy2);
    ArenaEventRunner::TowerDetroyed(&args);
    EXPECT_EQ(ai->backPack->NumberOfBrick(), 0);
    EXPECT_EQ(ai->movingState, MovingState::Collecting);
    EXPECT_TRUE(ai->donethrow);
}

TEST_F(AiMovementTest, AWallInTheWayDoesNotHoldItForEver) {
    // The fixture's points are removed so that the only target lies behind the wall. The wall
    // spans x from -4 to 4 at z = 4, squarely across the straight way from 0 to 8.
    spawner->_holders.clear();
    AddBrickPoint({0, 0.14f, 8});
    engine::SceneObject* wall = Make("Wall");
    wall->transform().SetPosition({0, 1, 4});
    Box(wall)->SetSize({8, 2, 0.5f});
    AiMovement* ai = Ai("Enemy1");
    Frames(2);
    Events::LevelStart();
    Seconds(1.0f);
    // Confirms that the wall really blocks the leg; otherwise the wait below would prove nothing.
    EXPECT_FALSE(ai->arrived);
    // A reachable point appears; the character must give up the blocked leg to find it.
    AddBrickPoint({6, 0.14f, 0});
    // The limit is generous because the character first has to give up the blocked target and then
    // walk to the new point.
    EXPECT_TRUE(Until([&] { return ai->arrived; }, 30));
}

}  // namespace
}  // namespace test
