#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "engine/core/Destroy.h"
#include "support/OwnedWorld.h"
#include "presentation/camera/AutoZoomOut.h"
#include "presentation/camera/CameraSystem.h"

using namespace camtest;

namespace {

// A game's own views: its kind (numbered past the framework's) switches to the fourth camera,
// another one turns the gameplay view.
constexpr EventTypes kGameView{Tandrix::Managers::Events::kFirstGameEventKind + 5};
constexpr EventTypes kGameTurn{Tandrix::Managers::Events::kFirstGameEventKind + 6};
int gamePasses = 0;
void TurnToTheSide(CameraSystem& cameras, EventArgs*) {
    cameras.TurnView(CameraSystem::kGameplay, {40, 20, 0}, 0.3f);
}
void GameViews(CameraSystem& cameras) {
    ++gamePasses;
    cameras.ShowViewOn(kGameView, 3);
    cameras.ReactTo(kGameTurn, &TurnToTheSide);
}

class CameraSystemTest : public CameraTest {
protected:
    CameraSystemTest() : cams(MakeViews()) {
        gamePasses = 0;
        CameraSystem::AddGameViews(&GameViews);
        CameraSystem::AddGameViews(&GameViews);  // installed once
        system = Make("CameraSystem")->AddComponent<CameraSystem>();
        for (auto* c : cams) system->Vcams.emplace_back(c);
        cams[1]->transform().SetEulerAngles({40, 0, 0});
    }
    ~CameraSystemTest() override { CameraSystem::RemoveGameViews(&GameViews); }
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

TEST_F(CameraSystemTest, LevelEventsAndTheGamesOwnSwitchViews) {
    Bus().Register(EventTypes::LevelLoaded, EventHandler::Of(&RunInitialisationPass));
    Raise(EventTypes::LevelLoaded);
    // Registered during that dispatch: the load that registered it keeps the authored view.
    EXPECT_EQ(ActiveView(cams), 0);
    EXPECT_EQ(gamePasses, 1);
    struct Case {
        EventTypes event;
        int view;
    };
    for (Case c : {Case{EventTypes::LevelStart, 1}, Case{kGameView, 3}, Case{EventTypes::LevelFail, 2},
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

    // The level-end sweep takes the level handlers away, the game's with the framework's.
    Bus().AutoUnregister(nullptr);
    Raise(EventTypes::LevelFail);
    Raise(kGameView);
    EXPECT_EQ(ActiveView(cams), 1);
}

TEST_F(CameraSystemTest, RegistrationIsNotDoubledByASecondPass) {
    system->OnSceneLoadComplete();
    system->OnSceneLoadComplete();
    for (EventTypes t : {EventTypes::LevelStart, EventTypes::LevelFail, EventTypes::LevelLoaded, kGameView, kGameTurn})
        EXPECT_EQ(Registered(t), 1) << Tandrix::Managers::Events::EventTypeName(t);
}

TEST_F(CameraSystemTest, TheGamesViewsComeRightAfterTheSystemsOwnAndGoWithIt) {
    // Another part registered on the kind before the pass keeps its place ahead of both.
    struct Early {
        void On(EventArgs*) {}
    } early;
    Bus().Register(EventTypes::LevelStart, EventHandler::Of(&early, &Early::On));
    system->OnSceneLoadComplete();
    const auto& start = Bus().Handlers(EventTypes::LevelStart);
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start[0], EventHandler::Of(&early, &Early::On));
    EXPECT_EQ(start[1], EventHandler::Of(system, &CameraSystem::LevelStarted));
    const auto& scoped = Bus().AutoUnregisterEvents();
    ASSERT_EQ(scoped.size(), 5u);
    EXPECT_EQ(scoped[3].eventType, kGameView);
    EXPECT_EQ(scoped[4].eventType, kGameTurn);

    // A reaction turns the gameplay view over time.
    Raise(kGameTurn);
    Seconds(0.15f);
    EXPECT_GT(cams[1]->transform().eulerAngles().y, 1.0f);
    Seconds(0.3f);
    EXPECT_NEAR(cams[1]->transform().eulerAngles().y, 20, 1e-2);

    // Gone with the camera system: raising the game's kinds reaches nothing that is freed.
    engine::DestroyImmediate(&system->sceneObject());
    EXPECT_EQ(Registered(kGameView), 0);
    EXPECT_NO_THROW(Raise(kGameView));
    EXPECT_NO_THROW(Raise(kGameTurn));
    EXPECT_NO_THROW(Bus().AutoUnregister(nullptr));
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
    engine::DestroyImmediate(&cams[3]->sceneObject());
    system->ChangeCamera(3);
    cams.pop_back();
    EXPECT_EQ(ActiveView(cams), 2);
    // The active index again: off and on, so it counts as freshly activated.
    uint64_t before = cams[2]->activationSequence();
    system->ChangeCamera(2);
    EXPECT_EQ(ActiveView(cams), 2);
    EXPECT_GT(cams[2]->activationSequence(), before);
}

