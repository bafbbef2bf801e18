/*
 * Checks the arena's camera views by raising events on the bus and looking at which camera is
 * active or how the gameplay camera is turned. The fixture registers the views, fills a camera
 * system and completes a scene load, which attaches the handlers. After that the tests only raise
 * events and let time pass.
 */
#include <gtest/gtest.h>

#include "arena/ArenaCameraViews.h"
#include "arena/ArenaEvents.h"
#include "camera/CameraFixture.h"
#include "presentation/camera/CameraSystem.h"

using namespace camtest;

namespace {

class ArenaCameraViewsTest : public CameraTest {
protected:
    // The views must be added before OnSceneLoadComplete, since that call attaches their handlers.
    // Camera 1 is the gameplay camera and starts with a pitch of 40.
    ArenaCameraViewsTest() : cams(MakeViews()) {
        CameraSystem::AddGameViews(&ArenaCameraViews::Register);  // as the arena's registration does
        system = Make("CameraRig")->AddComponent<CameraSystem>();
        for (auto* c : cams) system->Vcams.emplace_back(c);
        cams[1]->transform().SetEulerAngles({40, 0, 0});
        system->OnSceneLoadComplete();
    }
    std::vector<engine::VirtualCamera*> cams;
    CameraSystem* system = nullptr;
};

}  // namespace

TEST_F(ArenaCameraViewsTest, HealPadShowsTheHealViewUntilThePlayerLeaves) {
    Raise(EventTypes::LevelStart);
    Raise(ArenaEvents::HealStart);
    EXPECT_EQ(ActiveView(cams), ArenaCameraViews::kHeal);
    Raise(ArenaEvents::Healdone);
    EXPECT_EQ(ActiveView(cams), CameraSystem::kGameplay);
    // A second pass (a reload of the same scene) does not double the arena's handlers.
    system->OnSceneLoadComplete();
    for (EventTypes t : {ArenaEvents::HealStart, ArenaEvents::Healdone, ArenaEvents::BridgeView})
        EXPECT_EQ(Bus().Handlers(t).size(), 1u) << Tandrix::Managers::Events::EventTypeName(t);
    // Level-scoped: gone after the sweep.
    Bus().AutoUnregister(nullptr);
    Raise(ArenaEvents::HealStart);
    EXPECT_EQ(ActiveView(cams), CameraSystem::kGameplay);
}

// Accepted angles are 30, 0 and -30, and the yaw becomes half of them: 30 gives 15. Other angles,
// such as 45 or 15, leave the camera as it is.
TEST_F(ArenaCameraViewsTest, BridgeViewTurnsTheGameplayCamera) {
    cams[1]->transform().SetEulerAngles({40, 0, 5});
    struct Case {
        int angle;
        bool turns;
        float yaw;
    };
    // The cases share one camera, so each starts where the last one ended: 15, 0, then -15. The
    // two ignored angles must leave it at -15, and their yaw field is not read.
    for (Case c : {Case{30, true, 15}, Case{0, true, 0}, Case{-30, true, -15}, Case{45, false, 0},
                   Case{15, false, 0}}) {
        SCOPED_TRACE(c.angle);
        engine::Vector3 before = cams[1]->transform().eulerAngles();
        IntArgs args(c.angle);
        Raise(ArenaEvents::BridgeView, &args);
        Seconds(0.2f);
        // Sampled halfway through the 0.4 seconds, to tell a gradual turn from a jump.
        engine::Vector3 mid = cams[1]->transform().eulerAngles();
        Seconds(0.2f);
        engine::Vector3 e = cams[1]->transform().eulerAngles();
        if (!c.turns) {
            EXPECT_NEAR(e.y, before.y, 1e-3);
            continue;
        }
        // Euler angles may come back as 0 to 360, so 345 is brought back to -15 before comparing.
        float yaw = e.y > 180 ? e.y - 360 : e.y;
        EXPECT_NEAR(e.x, 40, 1e-2);
        EXPECT_NEAR(yaw, c.yaw, 1e-2);
        EXPECT_NEAR(e.z, 5, 1e-2);  // the roll is kept
        if (before.y != e.y) {
            EXPECT_NE(mid.y, e.y);  // it turns over time, not at once
        }
    }
    // Another record type on the event is ignored.
    Tandrix::Managers::Events::BoolArgs wrong(true);
    engine::Vector3 before = cams[1]->transform().eulerAngles();
    ArenaCameraViews::BridgeView(*system, &wrong);
    ArenaCameraViews::BridgeView(*system, nullptr);
    Seconds(0.4f);
    EXPECT_NEAR(cams[1]->transform().eulerAngles().y, before.y, 1e-3);
}

TEST_F(ArenaCameraViewsTest, MissingGameplayCameraLeavesTheViewAndSaysSo) {
    // Only camera 0 remains, so the event finds no gameplay camera; it must log that and not
    // throw.
    system->Vcams.resize(1);
    IntArgs args(30);
    EXPECT_NO_THROW(Raise(ArenaEvents::BridgeView, &args));
    EXPECT_TRUE(log.Contains("no camera at index 1"));
}
