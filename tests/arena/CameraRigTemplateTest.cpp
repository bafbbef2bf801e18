#include <gtest/gtest.h>

#include "arena/ArenaCameraViews.h"
#include "arena/ArenaEvents.h"
#include "arena/ArenaTypes.h"
#include "camera/CameraFixture.h"
#include "engine/content/Instantiate.h"
#include "engine/render/Camera.h"
#include "presentation/camera/AutoZoomOut.h"
#include "presentation/camera/CameraSystem.h"
#include "presentation/camera/DepthTexture.h"
#include "presentation/camera/CameraShake.h"
#include "presentation/effects/ResultMoment.h"

using namespace camtest;

namespace {
// The game's rig carries the arena's own views beside the framework's camera parts.
class CameraRigTest : public CameraTest {
protected:
    CameraRigTest() { RegisterArenaTypes(); }
};
}  // namespace

// The authored rig as a level instances it: wired, overview live, and it reacts to the level.
TEST_F(CameraRigTest, AuthoredRigIsWiredAndSwitchesViews) {
    engine::SceneObject* rig = engine::InstantiateTemplate("templates/camera/CameraRig.template.json");
    auto* system = rig->GetComponent<CameraSystem>();
    auto* zoom = rig->GetComponent<AutoZoomOut>();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(system->Vcams.size(), 4u);
    std::vector<engine::VirtualCamera*> cams;
    for (auto& v : system->Vcams) {
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->transform().IsChildOf(rig->transform()));  // the copies, not the originals
        cams.push_back(v.get());
    }
    EXPECT_EQ(zoom->vCam.get(), cams[CameraSystem::kGameplay]);
    EXPECT_EQ(ActiveView(cams), CameraSystem::kOverview);
    // The gameplay view starts where an empty stack puts it.
    engine::Vector3 start = cams[1]->followOffset;
    EXPECT_FLOAT_EQ(start.y, AutoZoomOut::HeightFor(0));
    EXPECT_FLOAT_EQ(start.z, AutoZoomOut::DepthFor(0));

    engine::Camera* main = engine::Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->transform().IsChildOf(rig->transform()));
    auto* brain = main->GetComponent<engine::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_NE(main->GetComponent<DepthTexture>(), nullptr);
    Frames(1);
    EXPECT_EQ(main->depthTextureMode, engine::DepthTextureMode::Depth);
    EXPECT_EQ(brain->ActiveVirtualCamera(), cams[0]);

    Tandrix::Utility::QXMonoBehaviour::Initialize();
    Raise(EventTypes::LevelStart);
    Seconds(1.5f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), cams[1]);
    EXPECT_FALSE(brain->IsBlending());
    Raise(ArenaEvents::HealStart);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), cams[ArenaCameraViews::kHeal]);
    Raise(ArenaEvents::Healdone);
    Raise(EventTypes::LevelFail);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), cams[2]);
}

// The end of a level as the camera shows it: confetti on a win, the grey drizzle only on a loss,
// and the first result of the level is the one shown.
TEST_F(CameraRigTest, AuthoredRigCelebratesAWinAndMournsALoss) {
    engine::SceneObject* rig = engine::InstantiateTemplate("templates/camera/CameraRig.template.json");
    auto* moment = rig->GetComponent<ResultMoment>();
    ASSERT_NE(moment, nullptr);
    ASSERT_GE(moment->confetti.size(), 3u);
    ASSERT_FALSE(moment->gloom.empty());
    EXPECT_NE(rig->GetComponentInChildren<CameraShake>(), nullptr);
    Frames(1);
    Tandrix::Utility::QXMonoBehaviour::Initialize();
    Raise(EventTypes::LevelStart);
    Frames(1);
    for (auto& c : moment->confetti) EXPECT_FALSE(c->isPlaying());
    Raise(EventTypes::LevelSuccess);
    Raise(EventTypes::LevelFail);  // too late: the level was already won
    Frames(2);
    int flying = 0;
    for (auto& c : moment->confetti) flying += c->particleCount();
    EXPECT_GT(flying, 100);
    EXPECT_EQ(moment->gloom[0]->particleCount(), 0);

    Raise(EventTypes::LevelStart);
    Raise(EventTypes::LevelFail);
    Frames(2);
    EXPECT_GT(moment->gloom[0]->particleCount(), 20);
}
