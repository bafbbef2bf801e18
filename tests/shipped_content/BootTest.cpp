/*
 * Checks how the game boots, driving real scene loads inside a test-owned world and reading the
 * results from its scene list, the recorded events and the captured log. The fixture tests run
 * frames until the main manager exists, attach the recorder to its event manager, then go on until
 * the level is in and the helper scenes are gone. A further test drives the scene loader alone
 * from stored preferences. The last one boots the content folder with every type registered and
 * follows the event bus to the first level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelsFixture.h"
#include "app/Registration.h"
#include "support/OwnedWorld.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "levels/SceneLoader.h"
#include "menus/GamePanel.h"
#include "menus/MenuManager.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

namespace {

class BootTest : public test::LevelsTest {
protected:
    BootTest() {
        WriteSceneModeAsset(3);
        WriteSettings("None");
    }
    // Listens once the root manager has made its bus.
    bool RunUntilLevelLoaded(float maxSeconds = 5) {
        // The root manager appears only while frames run, so the condition itself subscribes on
        // the first poll that finds both the manager and its event manager. Waiting for the event
        // alone would be too early, since the loader or empty scene may still be listed and the
        // tests compare the whole scene list.
        return world.RunUntil(
            [&] {
                if (MainManager* root = MainManager::Existing();
                    root && root->EventManager() && !listening_) {
                    Listen(*root->EventManager());
                    listening_ = true;
                }
                return events.Count("LevelLoaded") > 0 && !world.FindScene("LevelLoaderScene") &&
                       !world.FindScene("EmptyScene");
            },
            maxSeconds, kFrame);
    }
    // Keeps the polled condition from subscribing again on each later poll. GoogleTest builds a
    // new fixture for each test, so it starts false every time.
    bool listening_ = false;
};

TEST_F(BootTest, EmptySceneLoadsTheManagerSceneAndStartsTheGameOnce) {
    world.CreateScene("Leftover").buildIndex = 7;
    world.CreateObject("junk", world.FindScene("Leftover"));
    engine::SceneManager::Get().LoadSceneNow("EmptyScene", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(RunUntilLevelLoaded());
    std::vector<std::string> names;
    for (auto& s : world.scenes()) names.push_back(s->name());
    // Compares order as well as content, so the manager scene has to come first and the leftover
    // scene, with its object, must be gone.
    EXPECT_EQ(names, (std::vector<std::string>{"ManagerScene", "Level0"}));
    EXPECT_EQ(log.Count("Initialize already ran"), 0);
    EXPECT_TRUE(MainManager::Existing()->initialized());
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty error list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(BootTest, EmptySceneKeepsALoadedManagerScene) {
    engine::SceneManager::Get().LoadSceneNow("ManagerScene", engine::LoadSceneMode::Single);
    engine::SceneManager::Get().LoadSceneNow("EmptyScene", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(RunUntilLevelLoaded());
    EXPECT_EQ(world.FindObjectsOfType<MainManager>().size(), 1u);
    EXPECT_EQ(events.Count("LevelLoaded"), 1);
    EXPECT_EQ(log.Count("Initialize already ran"), 0);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(BootTest, SceneLoaderPicksByStoredLevel) {
    // Out-of-range levels still land on a listed scene: with three names, 5 gives Level2 and -1
    // gives Level0. With no stored value the first name is used.
    struct Case {
        bool stored;
        int level;
        std::vector<std::string> names;
        const char* expected;  // nullptr: nothing is loaded
    } cases[] = {
        {false, 0, {"Level0", "Level1", "Level2"}, "Level0"},
        {true, 5, {"Level0", "Level1", "Level2"}, "Level2"},
        {true, -1, {"Level0", "Level1", "Level2"}, "Level0"},
        {true, 4, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Preferences outlive an iteration, so they are cleared to make an unstored case mean a
        // missing key.
        engine::Prefs::DeleteAll();
        if (c.stored) engine::Prefs::SetInt("Level", c.level);
        engine::Scene& boot = world.CreateScene("Boot" + std::to_string(c.level));
        auto* loader = world.CreateObject("loader", &boot)->AddComponent<SceneLoader>();
        // The names are added after the component is created, so they must be in place before the
        // frames below, in which the loader reads them.
        for (auto& n : c.names) loader->sceneNames.push_back("scenes/" + n + ".scene.json");
        Frames(2);
        if (c.expected) {
            // A load has to replace the boot scene and whatever the previous case left, leaving
            // one scene. The assertion also guards the index below.
            ASSERT_EQ(world.scenes().size(), 1u);
            EXPECT_EQ(world.scenes()[0]->name(), c.expected);
        } else {
            EXPECT_TRUE(world.FindScene(boot.name()));
            EXPECT_TRUE(log.Contains("sceneNames is empty"));
        }
    }
}

// The shipped content: the manager scene boots, the loader brings in the first level.
TEST(ShippedContent, ManagerSceneBootsToTheFirstLevel) {
    // Locals are destroyed in reverse order, so the world goes before the log capture and the
    // profile that it may still write to.
    test::LevelsProfile profile;
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::LogCapture log;
    test::OwnedWorld world;
    app::RegisterAllTypes();  // the manager scene holds every manager and the whole UI
    EXPECT_EQ(GamePanel::RunningJoystick(), nullptr);  // no manager scene yet
    engine::SceneManager::Get().LoadSceneNow("ManagerScene");
    // The bus is null until the manager scene has run, and the recorder has to register on it
    // before the level loads or the counts below would miss events.
    ASSERT_TRUE(world.RunUntil([] { return EventRunner::Bus() != nullptr; }, 1));
    EventManager* bus = EventRunner::Bus();
    test::EventRecorder rec;
    bus->Register(EventTypes::LevelLoaded, EventHandler::Of(&rec, &test::EventRecorder::OnLevelLoaded));
    bus->Register(EventTypes::LoadSceneFinish,
                  EventHandler::Of(&rec, &test::EventRecorder::OnLoadSceneFinish));
    ASSERT_TRUE(world.RunUntil(
        [&] { return rec.Count("LoadSceneFinish") == 1 && !world.FindScene("LevelLoaderScene"); }, 5));
    EXPECT_EQ(rec.Count("LevelLoaded"), 1);
    EXPECT_TRUE(world.FindScene("Level01"));
    EXPECT_EQ(world.activeScene()->name(), "Level01");
    // What a game's player steers with is the loaded game panel's joystick.
    auto* menus = MainManager::Existing()->MenuManager().As<MenuManager>();
    ASSERT_NE(menus, nullptr);
    // Without this check, the comparison below would also pass if both joysticks were null.
    ASSERT_NE(GamePanel::RunningJoystick(), nullptr);
    EXPECT_EQ(GamePanel::RunningJoystick(), menus->GetGamePanel()->onScreenJoystick.get());
    EXPECT_TRUE(log.Contains("Create level List"));
    EXPECT_EQ(engine::Prefs::GetString("LevelList"),
              R"({"levels":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]})");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
