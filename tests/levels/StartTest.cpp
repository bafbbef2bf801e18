/*
 * Checks when a loaded level counts as started and how a level-select button jumps to a level. The
 * controller type given to Boot decides the start: with "None" LevelStart comes with the load,
 * with "HoldDown" or "Tap" it waits for the first touch, which Touch imitates by raising
 * HoldStart. The analytics SDK is told of a start by touch, but not of an immediate one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelsFixture.h"
#include "engine/core/Event.h"
#include "support/OwnedWorld.h"
#include "levels/LevelSetter.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

namespace {

class StartTest : public test::LevelsTest {
protected:
    void Touch() {
        Vector3Args where;
        EventRunner::HoldStart(&where);
    }
    int64_t SdkStarts() { return engine::AnalyticsSdk::Get().count(engine::AnalyticsEvent::LevelStarted); }
};

TEST_F(StartTest, WithoutTouchControlTheLevelStartsAtOnceAndTheSdkIsNotTold) {
    WriteSceneModeAsset(2);
    Boot("None");
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(events.Count("LevelStart"), 1);
    Touch();
    EXPECT_EQ(events.Count("LevelStart"), 1);
    EXPECT_EQ(SdkStarts(), 0);
}

TEST_F(StartTest, WithTouchControlTheFirstTouchStartsTheLevelOnce) {
    WriteSceneModeAsset(2);
    engine::Prefs::SetInt("Level", 1);
    Boot("HoldDown");
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(events.Count("LevelStart"), 0);
    Touch();
    EXPECT_EQ(events.Count("LevelStart"), 1);
    EXPECT_EQ(SdkStarts(), 1);
    EXPECT_EQ(engine::AnalyticsSdk::Get().last()->level, 1);
    Touch();
    EXPECT_EQ(events.Count("LevelStart"), 1);
    EXPECT_EQ(SdkStarts(), 1);
}

TEST_F(StartTest, ReloadsBeforeTheFirstTouchStillStartOnce) {
    WriteSceneModeAsset(2);
    Boot("Tap");
    ASSERT_TRUE(RunLoad());
    EventRunner::LevelRestart();
    ASSERT_TRUE(RunLoad());
    EventRunner::LevelRestart();
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(events.Count("LevelLoaded"), 3);
    // Three loads came before this touch; if each left its own waiting start behind, one touch
    // would raise LevelStart three times.
    Touch();
    EXPECT_EQ(events.Count("LevelStart"), 1);
    EXPECT_EQ(SdkStarts(), 1);
}

TEST_F(StartTest, LevelSetterJumpsToTheChosenLevelAndClosesItsPanel) {
    WriteSceneModeAsset(10);
    Boot();
    ASSERT_TRUE(RunLoad());
    engine::SceneObject* panel = Make("LevelSelectPanel");
    engine::SceneObject* button = world.CreateObject("Level8Button");
    button->transform().SetParent(&panel->transform());
    auto* setter = button->AddComponent<LevelSetter>();

    // A refused number must leave both sides alone: nothing stored and the panel still open.
    setter->SetLevel(-2);
    EXPECT_FALSE(engine::Prefs::HasKey("Level"));
    EXPECT_TRUE(panel->activeSelf());

    // The way a level-select button calls it from content.
    const engine::EventMethod* method = engine::FindEventMethod(*setter, "SetLevel");
    ASSERT_TRUE(method);
    engine::PersistentCall call;
    call.argument = engine::EventArgument::Int;
    call.intValue = 7;
    (*method)(*setter, call);
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 7);
    EXPECT_FALSE(panel->activeSelf());
    // No LevelFinish is raised here: SetLevel itself sets the load off. Levels count from zero, so
    // 7 gives Level7.
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level7"});
}

}  // namespace
