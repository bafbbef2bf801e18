#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "engine/core/World.h"
#include "presentation/camera/AutoZoomOut.h"
#include "presentation/camera/CameraSystem.h"

using namespace camtest;

namespace {

class CameraSystemTest : public CameraTest {
protected:
    CameraSystemTest() : cams(MakeViews()) {
        system = Make("CameraSystem")->AddComponent<CameraSystem>();
        for (auto* c : cams) system->Vcams.emplace_back(c);
        cams[1]->transform().SetEulerAngles({40, 0, 0});
    }
    int Registered(EventTypes t) const {
        int n = 0;
        for (auto& h : root->eventManager->Handlers(t)) n += h.alive() ? 1 : 0;
        return n;
    }
    std::vector<engine::VirtualCamera*> cams;
    CameraSystem* system = nullptr;
};

// The level progression runs the initialisation pass from inside the LevelLoaded dispatch.
void RunInitialisationPass(EventArgs*) {
    Tandrix::Utility::QXMonoBehaviour::Initialize();
}

}  // namespace

TEST_F(CameraSystemTest, LevelEventsSwitchViews) {
    Bus().Register(EventTypes::LevelLoaded, EventHandler::Of(&RunInitialisationPass));
    Raise(EventTypes::LevelLoaded);
    // Registered during that dispatch: the load that registered it keeps the authored view.
    EXPECT_EQ(ActiveView(cams), 0);
    struct Case {
        EventTypes event;
        int view;
    };
    for (Case c : {Case{EventTypes::LevelStart, 1}, Case{EventTypes::HealStart, 3},
                   Case{EventTypes::Healdone, 1}, Case{EventTypes::LevelFail, 2},
                   Case{EventTypes::LevelSuccess, 2}, Case{EventTypes::LevelLoaded, 0}}) {
        SCOPED_TRACE(Tandrix::Managers::Events::EventTypeName(c.event));
        Raise(c.event);
        EXPECT_EQ(ActiveView(cams), c.view);
    }
    // The rig's brain follows the switch.
    engine::SceneObject* main = Make("Main Camera");
    auto* brain = main->AddComponent<engine::CameraBrain>();
    Raise(EventTypes::LevelStart);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), cams[1]);

    // The level-end sweep takes the level handlers away.
    Bus().AutoUnregister(nullptr);
    Raise(EventTypes::LevelFail);
    EXPECT_EQ(ActiveView(cams), 1);
}

TEST_F(CameraSystemTest, RegistrationIsNotDoubledByASecondPass) {
    system->OnSceneLoadComplete();
    system->OnSceneLoadComplete();
    for (EventTypes t : {EventTypes::LevelStart, EventTypes::LevelFail, EventTypes::LevelLoaded,
                         EventTypes::HealStart, EventTypes::Healdone, EventTypes::BridgeView})
        EXPECT_EQ(Registered(t), 1) << Tandrix::Managers::Events::EventTypeName(t);
}

TEST_F(CameraSystemTest, ChangeCameraChecksTheIndexBeforeTouchingAnything) {
    system->ChangeCamera(2);
    ASSERT_EQ(ActiveView(cams), 2);
    for (int bad : {-1, 4, 100}) {
        SCOPED_TRACE(bad);
        system->ChangeCamera(bad);
        EXPECT_EQ(ActiveView(cams), 2);
    }
    EXPECT_TRUE(log.Contains("no camera at index 4"));
    // A camera destroyed since authoring counts as absent too.
    engine::World::Get().DestroyImmediate(&cams[3]->sceneObject());
    system->ChangeCamera(3);
    cams.pop_back();
    EXPECT_EQ(ActiveView(cams), 2);
    // The active index again: off and on, so it counts as freshly activated.
    uint64_t before = cams[2]->activationSequence();
    system->ChangeCamera(2);
    EXPECT_EQ(ActiveView(cams), 2);
    EXPECT_GT(cams[2]->activationSequence(), before);
}

TEST_F(CameraSystemTest, BridgeViewTurnsTheGameplayCamera) {
    system->OnSceneLoadComplete();
    cams[1]->transform().SetEulerAngles({40, 0, 5});
    struct Case {
        int angle;
        bool turns;
        float yaw;
    };
    for (Case c : {Case{30, true, 15}, Case{0, true, 0}, Case{-30, true, -15}, Case{45, false, 0},
                   Case{15, false, 0}}) {
        SCOPED_TRACE(c.angle);
        engine::Vector3 before = cams[1]->transform().eulerAngles();
        IntArgs args(c.angle);
        Raise(EventTypes::BridgeView, &args);
        Seconds(0.2f);
        engine::Vector3 mid = cams[1]->transform().eulerAngles();
        Seconds(0.2f);
        engine::Vector3 e = cams[1]->transform().eulerAngles();
        if (!c.turns) {
            EXPECT_NEAR(e.y, before.y, 1e-3);
            continue;
        }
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
    system->BridgeView(&wrong);
    system->BridgeView(nullptr);
    Seconds(0.4f);
    EXPECT_NEAR(cams[1]->transform().eulerAngles().y, before.y, 1e-3);
}

TEST_F(CameraSystemTest, ZoomFollowsTheStack) {
    auto* zoom = Make("Zoom")->AddComponent<AutoZoomOut>();
    zoom->vCam = cams[1];
    cams[1]->followOffset = {0, 10, -10};
    EXPECT_EQ(AutoZoomOut::Instance(), zoom);
    StackZoom* asStack = zoom;  // how the backpack reaches it
    struct Case {
        int bricks;
        float height, depth;
    };
    for (Case c : {Case{10, 18, -16.2f}, Case{50, 26, -24.2f}, Case{0, 16, -14.2f}}) {
        SCOPED_TRACE(c.bricks);
        asStack->SetZoom(c.bricks);
        Seconds(0.1f);
        EXPECT_NE(cams[1]->followOffset.y, c.height);  // still on its way
        Seconds(0.12f);
        EXPECT_NEAR(zoom->offsetY, c.height, 1e-4);
        EXPECT_NEAR(zoom->offsetZ, c.depth, 1e-4);
        EXPECT_NEAR(cams[1]->followOffset.y, c.height, 1e-4);
        EXPECT_NEAR(cams[1]->followOffset.z, c.depth, 1e-4);
    }
    // Two calls within the zoom time both run; the later targets win.
    zoom->SetZoom(20);
    Seconds(0.1f);
    zoom->SetZoom(5);
    Seconds(0.15f);
    zoom->SetZoom(5);  // nothing kills the earlier tweens
    Seconds(0.25f);
    EXPECT_NEAR(cams[1]->followOffset.y, AutoZoomOut::HeightFor(5), 1e-4);
    EXPECT_NEAR(cams[1]->followOffset.z, AutoZoomOut::DepthFor(5), 1e-4);

    // Sideways at a bridge and back, as the player's character asks for it.
    SideZoom* asSide = zoom;
    asSide->SetZoomX(30 * -0.125f);
    Seconds(0.3f);
    EXPECT_GT(cams[1]->followOffset.x, -3.75f);
    Seconds(0.3f);
    EXPECT_NEAR(cams[1]->followOffset.x, -3.75f, 1e-4);
    EXPECT_NEAR(cams[1]->followOffset.z, AutoZoomOut::DepthFor(5), 1e-4);
    zoom->SetZoomX(0);
    Seconds(0.6f);
    EXPECT_NEAR(cams[1]->followOffset.x, 0, 1e-4);
}

TEST_F(CameraSystemTest, ZoomWithoutACameraTracksOffsetsAndSaysSoOnce) {
    auto* zoom = Make("Zoom")->AddComponent<AutoZoomOut>();
    zoom->SetZoom(10);
    zoom->SetZoom(10);
    Seconds(0.3f);
    EXPECT_NEAR(zoom->offsetY, 18, 1e-4);
    EXPECT_EQ(log.Count("AutoZoomOut: vCam is not set"), 1);
    EXPECT_TRUE(log.errors().empty());
}
