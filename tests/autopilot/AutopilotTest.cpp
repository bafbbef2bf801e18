// The autopilot's choices on the shipped first levels, with the situation arranged: a low castle
// sends it to the heal pad, a blocked bridge makes it give up and take another one, and an arena
// with nothing in it leaves the stick at rest instead of failing.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "app/Autopilot.h"
#include "arena/BackpackController.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "arena/CastleController.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/FloatingJoystick.h"
#include "support/TestWorld.h"

namespace autopilot_test {
namespace {

using Goal = app::Autopilot::Goal;

CastleController* OwnCastle(test::OwnedWorld& world) {
    for (CastleController* c : world.FindObjectsOfType<CastleController>())
        if (c->castleType == UnitType::Player) return c;
    return nullptr;
}

// Low on hit points with bricks on its back, it heals at the pad up to the castle's full points
// and then leaves with the rest of its bricks instead of throwing them away on a full castle.
TEST(AutopilotHeal, HealsALowCastleToFullAndKeepsTheRest) {
    engine::LogCapture log;
    Play play(0, 3);
    ASSERT_TRUE(play.StepUntil([&] { return play.Player() != nullptr; }, 10));
    CastleController* own = OwnCastle(*play.world);
    ASSERT_NE(own, nullptr);
    const int full = own->maxhp;
    ASSERT_GT(full, 12);
    own->GetDamage(full - 4);
    ASSERT_TRUE(play.StepUntil([&] { return own->CastleHP == 4; }, 1));
    BackpackController& pack = *play.Player()->backPack;
    for (int i = 0; i < full; ++i) pack.AddBricks();

    bool healed = false;
    ASSERT_TRUE(play.StepUntil(
        [&] {
            healed = healed || play.session->autopilot().goal() == Goal::Heal;
            return own->CastleHP >= full;
        },
        20))
        << "castle at " << own->CastleHP;
    EXPECT_TRUE(healed);
    EXPECT_EQ(own->CastleHP, full) << "healed past the castle's full points";
    // Leaving the pad: no more bricks go into a full castle.
    ASSERT_TRUE(play.StepUntil([&] { return play.session->autopilot().goal() != Goal::Heal; }, 2));
    const int left = pack.NumberOfBrick();
    EXPECT_GT(left, 0) << "spent every brick on the pad";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// A wall nobody can see (not on the floor layers the autopilot probes) across the bridge it is
// heading for: the leg makes no progress, it gives up, takes the other bridge and still wins.
TEST(AutopilotStuck, GivesUpABlockedBridgeAndTakesAnother) {
    engine::LogCapture log;
    Play play(1, 2);  // two bridges
    const app::Autopilot& pilot = play.session->autopilot();
    ASSERT_TRUE(play.StepUntil([&] { return pilot.goal() == Goal::Attack && pilot.plannedBridge(); }, 120));
    const BridgeControl* blocked = pilot.plannedBridge();
    ASSERT_NE(blocked->Enterence.get(), nullptr);

    engine::SceneObject* wall = play.world->CreateObject("InvisibleWall");
    wall->layer = engine::Physics::kIgnoreRaycastLayer;
    wall->transform().SetPosition(blocked->Enterence->position() + engine::Vector3{0, 1, 0});
    wall->transform().SetRotation(blocked->transform().rotation());
    wall->AddComponent<engine::BoxCollider>()->SetSize({6, 2, 0.6f});

    const int before = pilot.replans();
    play.PlayOne();
    ASSERT_EQ(play.session->results().size(), 1u);
    EXPECT_EQ(play.session->results().front().outcome, "win");
    EXPECT_GT(pilot.replans(), before) << "never noticed it was stuck";
    int ownedElsewhere = 0;
    for (const BridgeControl* b : play.world->FindObjectsOfType<BridgeControl>(true))
        if (b != blocked)
            for (const auto& step : b->_placers)
                ownedElsewhere += step && step->currentType == UnitType::Player;
    EXPECT_GT(ownedElsewhere, 0) << "did not build the other bridge";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

class AutopilotEmptyArena : public test::WorldTest {};

// A player character in a world with no islands, bridges, castles or bricks: it plans nothing and
// keeps the stick at rest, frame after frame, without throwing.
TEST_F(AutopilotEmptyArena, LeavesTheStickAtRest) {
    engine::SceneObject* stick = Make("Stick");
    auto* joystick = stick->AddComponent<engine::FloatingJoystick>();
    joystick->SetExternalInput({1, 0});
    engine::SceneObject* body = Make("Player");
    auto* pack = body->AddComponent<BackpackController>();
    auto* player = body->AddComponent<PlayerMovement>();
    player->backPack = pack;
    player->joystick = joystick;
    player->started = true;

    app::Autopilot pilot(world);
    for (int i = 0; i < 30; ++i) ASSERT_NO_THROW(pilot.Update());
    EXPECT_EQ(joystick->Direction().magnitude(), 0.0f);
    EXPECT_EQ(pilot.lastInput().magnitude(), 0.0f);
    EXPECT_EQ(pilot.plannedBridge(), nullptr);

    // Before the level starts it never touches the stick's direction either.
    player->started = false;
    pilot.Reset();
    joystick->SetExternalInput({0, 1});
    pilot.Update();
    EXPECT_EQ(joystick->Direction().y, 1.0f);
}

}  // namespace
}  // namespace autopilot_test
