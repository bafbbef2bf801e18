// A whole level cycle on the shipped content: won by the debug key, the success panel comes after
// its delay, next level is pressed through scripted pointer input, the iris closes, the next
// level loads with "Level" advanced.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Headless.h"
#include "app/Registration.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "menus/WinPanel.h"

namespace {

namespace fs = std::filesystem;
using namespace Tandrix::Managers::Events;

struct Recorder {
    double loadStartAt = -1, finishAt = -1;
    void OnLoadSceneStart(EventArgs*) { loadStartAt = engine::Time::time(); }
    void OnLevelFinish(EventArgs*) { finishAt = engine::Time::time(); }
};

TEST(LevelFlowTest, DebugWinThenNextLevelThroughThePanels) {
    fs::path profile = fs::temp_directory_path() / ("brick-flow-" + std::to_string(::getpid()));
    fs::remove_all(profile);
    engine::Profile::SetFolder(profile.string());
    app::RegisterAllTypes();
    engine::LogCapture log;
    {
        test::OwnedWorld world;
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        app::Options options;
        options.levels = 2;
        options.debugOverlay = true;  // the W shortcut drives the level
        app::HeadlessSession session(world, options);

        auto stepUntil = [&](auto cond, double seconds) {
            double end = world.time().unscaledTime + seconds;
            while (!cond() && world.time().unscaledTime < end) session.Step();
            return cond();
        };
        ASSERT_TRUE(stepUntil([&] { return EventRunner::Bus() && world.FindScene("Level01"); }, 3));
        ASSERT_TRUE(stepUntil([&] { return !world.FindScene("LevelLoaderScene"); }, 3)) << "the loader window closes";
        EXPECT_EQ(engine::Prefs::GetInt("Level", -1), -1);
        Recorder rec;
        EventRunner::Bus()->Register(EventTypes::LoadSceneStart, EventHandler::Of(&rec, &Recorder::OnLoadSceneStart));
        EventRunner::Bus()->Register(EventTypes::LevelFinish, EventHandler::Of(&rec, &Recorder::OnLevelFinish));

        // The debug key wins the level; the session then waits for the success panel's button.
        engine::InputState& input = world.GetSystem<engine::InputState>();
        input.ScriptKeyDown(engine::Key::W);
        session.Step();
        input.ScriptKeyUp(engine::Key::W);
        ASSERT_TRUE(stepUntil([&] { return !session.results().empty(); }, 2));
        double wonAt = world.time().time;
        EXPECT_EQ(session.results()[0].outcome, "win");
        EXPECT_EQ(engine::Prefs::GetInt("Level", -1), 1) << "a win advances the stored level";

        WinPanel* win = world.FindObjectOfType<WinPanel>(true);
        ASSERT_NE(win, nullptr);
        // The next level comes through the panel's button and the iris.
        ASSERT_TRUE(stepUntil([&] { return world.FindScene("Level02") != nullptr; }, 8))
            << "pressing next level loads the next level";
        EXPECT_EQ(world.FindScene("Level01"), nullptr) << "the previous level is unloaded";
        // The button only became pressable once the success panel had appeared after its delay,
        // and the level was finished only when the iris had closed.
        ASSERT_GT(rec.loadStartAt, 0);
        EXPECT_GE(rec.loadStartAt - wonAt, 1.9) << "the success panel waits its authored 2 s";
        EXPECT_GT(rec.finishAt, rec.loadStartAt) << "LevelFinish comes when the iris has closed";
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    fs::remove_all(profile);
    engine::Profile::ClearFolder();
}

}  // namespace
