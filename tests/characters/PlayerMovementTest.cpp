/*
 * Runs the player template on a physics floor through steering, knock-downs, falls, a win and a
 * bridge crossing. SetUp makes the floor before the player and lets two frames pass; Begin raises
 * LevelStart, without which the stick has no effect. Much turns on the `down` flag: Drop, water, a
 * missing floor and a win set it, and steering is ignored while it holds. Several waits end just
 * before or just after a timed step, so changing a delay in the character code means adjusting
 * them too.
 */
#include <cmath>

#include "CharacterFixture.h"
#include "arena/AreaControl.h"
#include "characters/CharacterFigure.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/AssetDatabase.h"
#include "engine/physics/Physics.h"

namespace test {
namespace {

using engine::Vector3;

class PlayerMovementTest : public CharacterTest {
protected:
    void SetUp() override {
        Floor("IslandPlayer", {0, 0, 0});
        player = Player();
        Frames(2);
    }
    void Begin() {
        Events::LevelStart();
        Frames(1);
    }
    PlayerMovement* player = nullptr;
};

TEST_F(PlayerMovementTest, TemplatesLoadWithTheirPartsWired) {
    struct Case {
        const char* team;
        const char* tag;
        UnitType unit;
        EnemyType enemy;
    };
    const Case cases[] = {{"Enemy1", "AI", UnitType::Enemy, EnemyType::Enemy1},
                          {"Enemy2", "AI", UnitType::Enemy, EnemyType::Enemy2},
                          {"Enemy3", "AI", UnitType::Enemy, EnemyType::Enemy3},
                          {"Companion", "Companion", UnitType::Player, EnemyType::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        // The four characters are created on the same spot, which is harmless because no frame
        // runs inside the loop and physics cannot push them apart.
        engine::SceneObject* o = Character(c.team, {3, 0.14f, 0});
        EXPECT_EQ(o->tag(), c.tag);
        auto* ai = o->GetComponent<AiMovement>();
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->charactertype, c.unit);
        EXPECT_EQ(ai->enemyType, c.enemy);
        EXPECT_TRUE(ai->backPack && ai->respawnController && ai->_animationController && ai->_ragdollControl &&
                    ai->_directionControl && ai->movementData && ai->StunFX);
        EXPECT_EQ(ai->backPack->_unitType, c.unit);
        EXPECT_EQ(ai->backPack->Companion, c.unit == UnitType::Player);
        // The Companion has unit type Player like the real player, yet its respawn type must
        // differ, so the two fields cannot be derived from each other.
        EXPECT_NE(ai->respawnController->currentType, UnitType::Player);
        EXPECT_EQ(o->GetComponent<RagdollControl>()->_rigidbodies.size(), 5u);
        // What is seen is one procedural figure; the limb bodies are colliders only.
        auto* figure = o->GetComponentInChildren<CharacterFigure>();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->bodyMaterial && figure->skinMaterial && figure->legMaterial);
        EXPECT_FALSE(figure->silhouette) << "only the player's own figure shows through walls";
    }
    engine::SceneObject* p = &player->sceneObject();
    EXPECT_EQ(p->tag(), "Player");
    EXPECT_EQ(player->respawnController->currentType, UnitType::Player);
    auto* figure = p->GetComponentInChildren<CharacterFigure>();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->silhouette && figure->ringMaterial) << "the player's figure is never lost";
    EXPECT_FALSE(player->targetLayer.Contains(p->layer)) << "the floor ray must not see the character itself";
    engine::Animator* a = p->GetComponentInChildren<engine::Animator>();
    ASSERT_TRUE(a && a->controller);
    EXPECT_TRUE(a->controller->Validate().empty());
    for (const char* param : {"Type", "Speed", "Wake"}) EXPECT_TRUE(a->HasParameter(param)) << param;
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PlayerMovementTest, HandlersRegisteredAtCreationCatchAnImmediateStart) {
    PlayerMovement* second = Player({5, 0.14f, 0});
    // The level starts before the new character's first frame.
    Events::LevelStart();
    // No frame has run since Player() returned, so the flag can be true only if creating the
    // character already registered its handler.
    EXPECT_TRUE(second->started);
}

TEST_F(PlayerMovementTest, SteeringRunsAtFullSpeedForAnyDeflection) {
    Begin();
    struct Case {
        float h, v;
        bool runs;
    };
    // The dead zone ends somewhere between 0.000005 and 0.05. Above it the size of the deflection
    // no longer matters: 0.05 must cover the same distance as a full push.
    const Case cases[] = {{0, 0, false}, {0.000005f, 0, false}, {0.05f, 0, true}, {0, -1, true}, {0.7f, 0.7f, true}};
    const float speed = player->movementData->speed + player->bonusSpeed;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << "," << c.v);
        Stick(c.h, c.v);
        Vector3 before = player->transform().position();
        Frames(6);
        Vector3 moved = player->transform().position() - before;
        // Height is dropped so that settling onto the floor does not count as running.
        moved.y = 0;
        EXPECT_EQ(player->run, c.runs);
        if (c.runs) {
            EXPECT_NEAR(moved.magnitude(), speed * 6 * kFrame, 0.02f);
            Vector3 want = Vector3(c.h, 0, c.v).normalized();
            EXPECT_GT(Vector3::Dot(moved.normalized(), want), 0.999f);
            EXPECT_EQ(TypeParam(&player->sceneObject()), 1.0f);
        } else {
            EXPECT_LT(moved.magnitude(), 1e-3f);
            EXPECT_EQ(TypeParam(&player->sceneObject()), 0.0f);
        }
    }
}

TEST_F(PlayerMovementTest, IdleBeforeTheStartAndStillWhileDown) {
    Stick(1, 0);
    Vector3 before = player->transform().position();
    Frames(10);
    EXPECT_FALSE(player->run);
    EXPECT_LT((player->transform().position() - before).magnitude(), 1e-3f);
    EXPECT_EQ(TypeParam(&player->sceneObject()), 0.0f);

    Begin();
    player->Drop(Vector3(1, 0, 0), true);
    engine::Animator* a = player->sceneObject().GetComponentInChildren<engine::Animator>(true);
    a->SetFloat("Type", 7);  // a marker: no animation change while down
    Stick(0, 1);
    Frames(5);
    EXPECT_FALSE(player->run);
    EXPECT_EQ(a->GetFloat("Type"), 7.0f);
    // Releasing the stick is checked separately because an idle stick writes 0 to Type on a
    // standing character, which would also wipe the marker.
    Stick(0, 0);
    Frames(5);
    EXPECT_EQ(a->GetFloat("Type"), 7.0f);
}

TEST_F(PlayerMovementTest, EachCharacterKeepsItsOwnTurningState) {
    PlayerMovement* other = Player({5, 0.14f, 0});
    Frames(2);
    Begin();
    const float authored = player->movementData->rotationSpeed;
    // Both players point at one settings object, so turning state written into it would leak from
    // one character to the other.
    ASSERT_EQ(other->movementData.get(), player->movementData.get());
    // Stick() would reach only the joystick made last, which belongs to `other`, so each stick is
    // set through its owner.
    player->joystick->SetExternalInput({1, 0});
    other->joystick->SetExternalInput({0, 0});
    Frames(3);
    EXPECT_EQ(player->movementData->rotationSpeed, authored);
    // The heading velocity starts at the authored rotationSpeed and changes as the character
    // turns; the idle character's must still hold the starting value.
    EXPECT_NE(player->headingVelocity(), authored);
    EXPECT_EQ(other->headingVelocity(), authored);
    Frames(30);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90.0f, 0.5f);
}

TEST_F(PlayerMovementTest, KnockDownCycle) {
    Begin();
    for (int i = 0; i < 3; ++i) player->backPack->AddBricks();
    player->Drop(Vector3(0, 0, -1), true);
    auto* ragdoll = player->GetComponent<RagdollControl>();
    engine::Animator* a = player->sceneObject().GetComponentInChildren<engine::Animator>(true);
    EXPECT_TRUE(player->down);
    EXPECT_EQ(player->backPack->NumberOfBrick(), 0);
    EXPECT_FALSE(a->enabled());
    EXPECT_TRUE(ragdoll->limp());
    EXPECT_FALSE(ragdoll->_rigidbodies[0]->isKinematic());
    auto* figure = player->sceneObject().GetComponentInChildren<CharacterFigure>();
    EXPECT_EQ(figure->TargetPose(), CharacterFigure::Down);
    EXPECT_TRUE(player->IsInvoking("GetUp"));
    Frames(1);
    // Pushed against the direction it was given (dir points back, so it flies forward).
    EXPECT_GT(player->rb->velocity().z, 1.0f);

    player->Drop(Vector3(1, 0, 0), true);  // already down: nothing
    // GetUp falls inside a narrow window: one frame plus 1.15 s after the knock-down it has not
    // run, and 0.1 s later it has.
    Seconds(1.15f);
    EXPECT_TRUE(player->down);
    Seconds(0.1f);  // GetUp has run
    EXPECT_FALSE(ragdoll->limp());
    EXPECT_TRUE(ragdoll->_rigidbodies[0]->isKinematic());
    EXPECT_NE(figure->TargetPose(), CharacterFigure::Down);
    EXPECT_TRUE(a->enabled());
    // Getting up has two stages. GetUp first gives the limbs back to the animation, but `down`
    // stays set for a while, so the character cannot be steered until the second stage clears it.
    EXPECT_TRUE(player->down);
    Seconds(0.5f);
    EXPECT_FALSE(player->down);
    EXPECT_NEAR(player->transform().position().y, PlayerMovement::kStandHeight, 0.02f);
}

TEST_F(PlayerMovementTest, WaterFallRespawnsOnTheSpawnPoint) {
    engine::SceneObject* spawn = Make("Spawn");
    spawn->transform().SetPosition({10, 0.14f, 10});
    player->respawnController->SpawnPos = &spawn->transform();
    engine::SceneObject* water = Floor("Water", {30, 0, 0}, {10, 1, 10});
    // Floor() makes a solid box; as a trigger it lets the character sink in and reports the
    // contact instead of carrying it.
    water->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Begin();
    player->transform().SetPosition({30, 0.14f, 0});
    // Stepping frame by frame makes the waits below count from the fall itself, and the limit of
    // 60 ends the loop if the fall never comes.
    int frames = 0;
    while (!player->down && frames++ < 60) Frames(1);  // the frame it falls in
    ASSERT_TRUE(player->down);
    EXPECT_FALSE(player->rb->isKinematic());
    Frames(1);
    EXPECT_GT(player->rb->velocity().z, 1.0f) << "no island seen yet: pushed along +forward";
    // Still in the water shortly before the delay ends, on the spawn point just after it.
    Seconds(RespawnController::kRespawnDelay - 0.1f);
    // x = 20 lies halfway between the water at 30 and the spawn point at 10, so it tells the two
    // places apart.
    EXPECT_GT(player->transform().position().x, 20) << "respawned early";
    // The waits now add up to one frame plus the respawn delay plus 0.05 s, just past the respawn.
    Seconds(0.15f);
    Vector3 at = player->transform().position();
    EXPECT_NEAR(at.x, 10, 0.1f);
    EXPECT_NEAR(at.z, 10, 0.1f);
    Seconds(0.6f);
    EXPECT_FALSE(player->down);
}

// Resting characters stand with their feet exactly on the floor's top face; the water bed below
// must not be taken for the floor.
TEST_F(PlayerMovementTest, FeetFlushOnTheFloorAboveAWaterBedStayDry) {
    Floor("IslandPlayer", {60, 0, 0}, {10, 1, 10})->SetTag("IslandPlayer");
    // Both boxes are centred on the same x and z, with the island's top at 0 and the water's at
    // -3. A downward ray that missed the island's face would find water next.
    Floor("Water", {60, -3, 0}, {40, 1, 40});
    Begin();
    // Height 0 instead of the usual 0.14 puts the origin exactly on the top face, the edge case
    // this test is about.
    player->transform().SetPosition({60, 0, 0});
    Seconds(2.0f);
    EXPECT_FALSE(player->down);
    EXPECT_EQ(player->floorType, FloorType::Player);
}

TEST_F(PlayerMovementTest, NoFloorForAWhileCountsAsAFall) {
    Begin();
    // The floor is 40 wide and ends at x = 20, so nothing lies below x = 200.
    player->transform().SetPosition({200, 0.14f, 0});
    Seconds(1.0f);
    EXPECT_TRUE(player->down);
    EXPECT_TRUE(log.Contains("no floor under the character"));
    Seconds(2.5f);
    EXPECT_LT(player->transform().position().magnitude(), 1.0f) << "back where it started";
    EXPECT_FALSE(player->down);
}

TEST_F(PlayerMovementTest, WinPosesAndStaysDown) {
    Begin();
    Events::LevelSuccess();
    Frames(2);
    // A win uses `down` to hold the character in its pose. No get-up follows, so pushing the stick
    // for a second must not replace Type 2 with the running value 1.
    EXPECT_TRUE(player->down);
    EXPECT_FALSE(player->started);
    EXPECT_EQ(TypeParam(&player->sceneObject()), 2.0f);
    Stick(1, 0);
    Seconds(1.0f);
    EXPECT_EQ(TypeParam(&player->sceneObject()), 2.0f);
}

TEST_F(PlayerMovementTest, AWinWhileKnockedDownEndsIdle) {
    Begin();
    player->Drop(Vector3(1, 0, 0), true);
    // The win arrives while the get-up is still pending. The get-up runs to its end, clears `down`
    // and leaves Type at 0, so the victory pose does not stay.
    Events::LevelSuccess();
    Seconds(2.0f);
    EXPECT_FALSE(player->down);
    EXPECT_EQ(TypeParam(&player->sceneObject()), 0.0f);
}

TEST_F(PlayerMovementTest, BridgeAreaSetsAndResetsTheView) {
    auto* zoom = Make("Zoom")->AddComponent<RecordingZoom>();
    std::vector<int> views;
    struct Rec {
        std::vector<int>* v;
        void On(Tandrix::Managers::Events::IntArgs* a) { v->push_back(a->value); }
    } rec{&views};
    bus->Register(ArenaEvents::BridgeView, Tandrix::Managers::Events::EventHandler::Of(&rec, &Rec::On));
    engine::SceneObject* area = Make("Area");
    // The area spans z = 5 to 7. Running from z = 0 for 1.5 s takes the player in and out again,
    // which gives exactly two events: the view angle on entry and 0 on exit.
    area->transform().SetPosition({0, 0.5f, 6});
    Box(area, true, "BridgeArea")->SetSize({2, 2, 2});
    area->AddComponent<AreaControl>()->viewAngle = 30;
    Begin();
    Stick(0, 1);
    Seconds(1.5f);
    Stick(0, 0);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0], 30);
    EXPECT_EQ(views[1], 0);
    ASSERT_EQ(zoom->offsets.size(), 2u);
    EXPECT_FLOAT_EQ(zoom->offsets[0], -3.75f);
    EXPECT_FLOAT_EQ(zoom->offsets[1], 0.0f);
}

}  // namespace
}  // namespace test
