#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "engine/core/World.h"
#include "presentation/camera/AutoZoomOut.h"
#include "presentation/camera/CameraSystem.h"

using namespace camtest;

namespace {

// A game's own view: its kind (numbered past the framework's) switches to the fourth camera.
constexpr EventTypes kGameView{Tandrix::Managers::Events::kFirstGameEventKind + 5};

class GameViews : public engine::Behaviour, public CameraViewRules {
public:
    void RegisterViews(CameraSystem& cameras) override {
        system = &cameras;
        ++passes;
        cameras.AddLevelHandler(kGameView, EventHandler::Of(this, &GameViews::Show));
    }
    void Show(EventArgs*) { system->ChangeCamera(3); }
    CameraSystem* system = nullptr;
    int passes = 0;
};

class CameraSystemTest : public CameraTest {
protected:
    CameraSystemTest() : cams(MakeViews()) {
        engine::SceneObject* rig = Make("CameraSystem");
        system = rig->AddComponent<CameraSystem>();
        views = rig->AddComponent<GameViews>();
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
    GameViews* views = nullptr;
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
    EXPECT_EQ(views->passes, 1);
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
    for (EventTypes t : {EventTypes::LevelStart, EventTypes::LevelFail, EventTypes::LevelLoaded, kGameView})
        EXPECT_EQ(Registered(t), 1) << Tandrix::Managers::Events::EventTypeName(t);
}

TEST_F(CameraSystemTest, TheGamesViewsComeRightAfterTheSystemsOwnInEachKindsOrder) {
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
    ASSERT_EQ(Bus().AutoUnregisterEvents().size(), 4u);
    EXPECT_EQ(Bus().AutoUnregisterEvents().back().eventType, kGameView);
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

