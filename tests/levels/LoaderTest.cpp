/*
 * Drives the complete load path: the manager scene boots, a loader scene comes in, a level is
 * picked from the stored progress and list and raises LevelLoaded, and LoadSceneFinish ends the
 * load. The LoaderTest cases share the fixture's recorder and mostly wait with RunLoad, while the
 * LoaderChoice tables build a separate world per row. Assets and starting progress are written
 * before the manager scene loads, because the first load begins without further calls. Later loads
 * are set off by LevelRestart or LevelFinish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelsFixture.h"
#include "support/OwnedWorld.h"
#include "levels/GameManager.h"
#include "levels/LevelLoader.h"
#include "levels/LevelManager.h"
#include "levels/LevelPrefab.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

namespace {

class LoaderTest : public test::LevelsTest {};

TEST_F(LoaderTest, FirstRunCreatesTheListAndLoadsLevelZero) {
    WriteSceneModeAsset(5);
    MainManager* root = Boot();
    ASSERT_TRUE(RunLoad());
    EXPECT_TRUE(log.Contains("Create level List"));
    EXPECT_EQ(engine::Prefs::GetString("LevelList"), R"({"levels":[0,1,2,3,4]})");
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level0"});
    EXPECT_EQ(root->LastLoadedScene(), "scenes/Level0.scene.json");
    // The level's own scene is active (its lighting), and it started at once.
    EXPECT_EQ(world.activeScene()->name(), "Level0");
    // LevelStart is raised by the progression's LevelLoaded handler, which runs before ours.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"LevelStart", "LevelLoaded", "LoadSceneFinish"}));
    EXPECT_EQ(events.sceneModes, std::vector<bool>{true});
    auto* game = root->gameManager.As<GameManager>();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->totalLevelCount, 5);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LoaderTest, LoaderSceneStaysOneSecondOfGameTime) {
    WriteSceneModeAsset(3);
    Boot();
    Frames(1);  // the loader scene comes in at the end of this frame
    ASSERT_TRUE(world.FindScene("LevelLoaderScene"));
    const double began = world.time().time;
    ASSERT_TRUE(world.RunUntil([&] { return events.Count("LevelLoaded") == 1; }, 1, kFrame));
    // The level itself is in within 0.2 seconds, so the rest of the loader's second is a minimum
    // stay and not loading time. The checks bracket it: still there at 0.95, finished by about
    // 1.05.
    EXPECT_LT(world.time().time - began, 0.2);
    EXPECT_TRUE(world.FindScene("LevelLoaderScene"));
    world.RunUntil([&] { return world.time().time - began >= 0.95; }, 2, kFrame);
    EXPECT_EQ(events.Count("LoadSceneFinish"), 0);
    EXPECT_TRUE(world.FindScene("LevelLoaderScene"));
    Seconds(0.1f);
    EXPECT_EQ(events.Count("LoadSceneFinish"), 1);
    Frames(2);
    EXPECT_FALSE(world.FindScene("LevelLoaderScene"));
}

TEST_F(LoaderTest, SlowLoadKeepsTheLoaderUntilTheLevelIsIn) {
    WriteSceneModeAsset(3);
    Boot();
    Frames(1);
    // Game time runs far ahead of frames: a second passes before the level load can finish.
    engine::Time::SetTimeScale(200);
    ASSERT_TRUE(RunLoad());
    // At a scale of 200, five real milliseconds make a whole game second, so the minimum stay is
    // over almost at once. LevelLoaded must still precede LoadSceneFinish: the end waits for the
    // level as well as the time.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"LevelStart", "LevelLoaded", "LoadSceneFinish"}));
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level0"});
}

TEST_F(LoaderTest, LevelLoadOutlivesTheLoaderScene) {
    WriteSceneModeAsset(3);
    Boot();
    Frames(1);
    // Removes the loader scene before the level is in; the level load must not depend on objects
    // in that scene. A fixed wait follows because RunLoad needs LoadSceneFinish, about which this
    // case claims nothing.
    ASSERT_TRUE(engine::SceneManager::Get().UnloadScene("LevelLoaderScene"));
    Seconds(0.5f);
    EXPECT_EQ(events.Count("LevelLoaded"), 1);
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level0"});
}

// One world per case, each on its own profile and content root.
struct IsolatedRun {
    // Members are built in this order and destroyed in reverse, so the temporary folders exist
    // before the world starts and are removed only after it has gone.
    test::LevelsProfile profile;
    engine::LogCapture log;
    test::OwnedWorld world;
    IsolatedRun(const std::string& levelsAsset, int sceneFiles) {
        Tandrix::RegisterFrameworkTypes();
        RegisterLevelsTypes();
        std::ofstream(profile.content + "/assets/Settings.asset.json") << R"({"type": "EditorGameSettings"})";
        std::ofstream(profile.content + "/assets/Levels.asset.json") << levelsAsset;
        for (int i = 0; i < sceneFiles; ++i)
            std::ofstream(profile.content + "/scenes/Level" + std::to_string(i) + ".scene.json")
                << R"({"objects": []})";
    }
    static std::string SceneModeAsset(int n) {
        std::string scenes;
        for (int i = 0; i < n; ++i)
            scenes += std::string(i ? "," : "") + R"({"scenePath": "scenes/Level)" + std::to_string(i) +
                      R"(.scene.json"})";
        return R"({"type": "LevelManager", "levelType": "Scene", "scenes": [)" + scenes + "]}";
    }
};

// Level 3 of 8 is still in the first pass, so the list of five is replaced by a full one. Past the
// level count a usable list is kept and indexed by modulo: 9 mod 5 = 4 gives Level4, and 12 mod 7
// = 5 points at entry 8. An empty list is refilled even in the loop, where 6 mod 4 = 2, but
// without the log line that damaged lists produce.
TEST(LoaderChoice, StoredProgressAndListChooseTheLevel) {
    struct Case {
        const char* name;
        int scenes;
        int level;
        const char* storedList;
        const char* expectedList;
        const char* expectedScene;
        bool recreatedLogged;
    } cases[] = {
        {"N grew in the first pass", 8, 3, R"({"levels":[0,1,2,3,4]})", R"({"levels":[0,1,2,3,4,5,6,7]})",
         "Level3", false},
        {"N grew in the loop", 8, 9, R"({"levels":[0,1,2,3,4]})", R"({"levels":[0,1,2,3,4]})", "Level4",
         false},
        {"looping list", 10, 12, R"({"levels":[3,4,5,6,7,8,9]})", R"({"levels":[3,4,5,6,7,8,9]})", "Level8",
         false},
        // Progress below the first level can only come from a damaged or edited file: it is clamped.
        {"negative progress", 5, -7, R"({"levels":[0,1,2,3,4]})", R"({"levels":[0,1,2,3,4]})", "Level0",
         false},
        {"damaged list", 4, 2, R"({"levels":[0,1,)", R"({"levels":[0,1,2,3]})", "Level2", true},
        {"negative entries", 4, 1, R"({"levels":[-3,-2]})", R"({"levels":[0,1,2,3]})", "Level1", true},
        {"empty list in the loop", 4, 6, R"({"levels":[]})", R"({"levels":[0,1,2,3]})", "Level2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedRun run(IsolatedRun::SceneModeAsset(c.scenes), c.scenes);
        engine::Prefs::SetInt("Level", c.level);
        engine::Prefs::SetString("LevelList", c.storedList);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        run.world.RunSeconds(1.5f, 1.0f / 60);
        EXPECT_EQ(engine::Prefs::GetString("LevelList"), c.expectedList);
        EXPECT_TRUE(run.world.FindScene(c.expectedScene));
        EXPECT_FALSE(run.world.FindScene("LevelLoaderScene"));
        EXPECT_EQ(run.log.Contains("Create level List"), c.recreatedLogged);
        // Clamping is not the same as wrapping: -7 mod 5 would be 3 and pick Level3, but here 0 is
        // stored back and Level0 loads, with one error naming the old value.
        if (c.level < 0) {
            ASSERT_EQ(run.log.errors().size(), 1u);
            EXPECT_NE(run.log.errors()[0].find("\"Level\" was -7"), std::string::npos) << run.log.errors()[0];
            EXPECT_EQ(engine::Prefs::GetInt("Level", -1), 0);
        } else {
            EXPECT_TRUE(run.log.errors().empty()) << run.log.errors().front();
        }
    }
}

TEST(LoaderChoice, NoAuthoredLevelsLoadsNothingButStillFinishes) {
    for (const char* type : {"Scene", "Prefab", "None"}) {
        SCOPED_TRACE(type);
        IsolatedRun run(std::string(R"({"type": "LevelManager", "levelType": ")") + type + "\"}", 0);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        // The fixture's Boot is not used here, so the test waits for the bus itself and registers
        // its recorder as soon as the bus exists, ahead of the events it counts.
        ASSERT_TRUE(run.world.RunUntil([] { return EventRunner::Bus() != nullptr; }, 1));
        test::EventRecorder rec;
        EventRunner::Bus()->Register(EventTypes::LoadSceneFinish,
                                     EventHandler::Of(&rec, &test::EventRecorder::OnLoadSceneFinish));
        EventRunner::Bus()->Register(EventTypes::LevelLoaded,
                                     EventHandler::Of(&rec, &test::EventRecorder::OnLevelLoaded));
        run.world.RunSeconds(1.5f, 1.0f / 60);
        EXPECT_EQ(rec.seen, std::vector<std::string>{"LoadSceneFinish"});
        EXPECT_EQ(run.log.Count("nothing to load"), 1);
        EXPECT_FALSE(run.world.FindScene("LevelLoaderScene"));
        EXPECT_EQ(run.world.scenes().size(), 1u);
        EXPECT_TRUE(run.log.errors().empty()) << run.log.errors().front();
    }
}

TEST_F(LoaderTest, StoredListOfAnotherTypeIsTreatedAsAbsent) {
    WriteSceneModeAsset(2);
    // The key exists but holds a number instead of text, so the load has to log that, build a
    // fresh list and overwrite the value.
    engine::Prefs::SetInt("LevelList", 5);
    Boot();
    ASSERT_TRUE(RunLoad());
    EXPECT_TRUE(log.Contains("Create level List"));
    EXPECT_TRUE(log.Contains("not a level list"));
    EXPECT_EQ(engine::Prefs::GetString("LevelList"), R"({"levels":[0,1]})");
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level0"});
}

TEST_F(LoaderTest, BrokenLoaderStillLeavesAndOpensTheTransition) {
    Write(
        "assets/Levels.asset.json",
        R"({"type": "LevelManager", "levelType": "Scene", "scenes": [{"scenePath": "scenes/Missing.scene.json"}]})");
    Boot();
    // RunLoad succeeding is the main point: a level that cannot load raises no LevelLoaded, yet
    // LoadSceneFinish still comes and the loader scene leaves.
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(events.Count("LevelLoaded"), 0);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors().front().find("Missing.scene.json"), std::string::npos) << log.errors().front();
}

TEST_F(LoaderTest, RestartReplacesTheLevelScene) {
    WriteSceneModeAsset(3);
    Boot();
    ASSERT_TRUE(RunLoad());
    EventRunner::LevelRestart();
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level0"});
    // Progress is changed by hand, without LevelSuccess, so the finish simply loads entry 2 of the
    // list. The three LevelLoaded events counted below are the boot, the restart and this load.
    engine::Prefs::SetInt("Level", 2);
    EventRunner::LevelFinish();
    ASSERT_TRUE(RunLoad());
    EXPECT_EQ(LevelScenes(), std::vector<std::string>{"Level2"});
    EXPECT_EQ(events.Count("LevelLoaded"), 3);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The worked example: 10 levels, loop start 3, no shuffle. The first pass plays 0...9, then every
// loop level once per round of seven.
TEST_F(LoaderTest, ProgressionOverManyLevelsFollowsTheLoop) {
    WriteSceneModeAsset(10, 3, false);
    Boot();
    ASSERT_TRUE(RunLoad());
    std::vector<std::string> played = LevelScenes();
    for (int i = 0; i < 23; ++i) {
        // LevelSuccess raises the stored progress first; LevelFinish then starts the load that
        // picks a level from it.
        EventRunner::LevelSuccess();
        EventRunner::LevelFinish();
        ASSERT_TRUE(RunLoad()) << "round " << i;
        auto now = LevelScenes();
        ASSERT_EQ(now.size(), 1u);
        played.push_back(now[0]);
    }
    // After level 9 the list becomes 3 to 9, but the index is still taken from the full progress
    // number: 10 mod 7 = 3 points at 6, so the loop begins with 6, 7, 8, 9. At 14 the remainder is
    // 0, and level 3 appears for the first time since the first pass.
    std::vector<std::string> expected;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 7, 8, 9, 3, 4, 5, 6, 7, 8, 9, 3, 4, 5})
        expected.push_back("Level" + std::to_string(i));
    EXPECT_EQ(played, expected);
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 23);
    EXPECT_EQ(engine::Prefs::GetString("LevelList"), R"({"levels":[3,4,5,6,7,8,9]})");
    // Each completion was reported with the number from before the increment.
    EXPECT_EQ(engine::AnalyticsSdk::Get().count(engine::AnalyticsEvent::LevelCompleted), 23);
    EXPECT_EQ(engine::AnalyticsSdk::Get().last()->level, 22);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// ---- template mode ---------------------------------------------------------------------------

TEST_F(LoaderTest, TemplateModeCopiesOneTemplateIntoTheHolder) {
    WriteTemplateModeAsset(3);
    engine::Prefs::SetInt("Level", 1);
    MainManager* root = Boot();
    ASSERT_TRUE(RunLoad());
    // An ASSERT in here leaves the lambda, not the test. The pointer comparison makes sure the
    // manager refers to the copy that now stands in the holder, not to one from an earlier load.
    auto check = [&](const std::string& expected) {
        auto markers = world.FindObjectsOfType<LevelPrefab>(true);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0]->sceneObject().name, expected);
        EXPECT_EQ(markers[0]->sceneObject().scene()->name(), "Holder");
        EXPECT_EQ(root->LastLoadedScenePrefab(), &markers[0]->sceneObject());
        EXPECT_EQ(root->LastLoadedScene(), "scenes/Holder.scene.json");
        EXPECT_TRUE(world.Find("Floor"));
        EXPECT_FALSE(world.Find("Stray"));
    };
    check("Arena1(Clone)");
    EXPECT_TRUE(log.Contains("Initalized Level: Arena1(Clone)"));
    EXPECT_EQ(events.sceneModes, std::vector<bool>{false});

    // The next level: the holder goes (the copy with it) and comes back with the next copy.
    EventRunner::LevelSuccess();
    EventRunner::LevelFinish();
    ASSERT_TRUE(RunLoad());
    check("Arena2(Clone)");
    EXPECT_EQ(world.scenes().size(), 2u);  // manager and holder

    // Restart while the copy already went with its scene: nothing is destroyed twice.
    engine::SceneManager::Get().UnloadScene("Holder");
    // Progress stays at 2, so the restart brings Arena2 back; the earlier copy is already gone by
    // then, and the reload has to cope without logging an error.
    EventRunner::LevelRestart();
    ASSERT_TRUE(RunLoad());
    check("Arena2(Clone)");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
