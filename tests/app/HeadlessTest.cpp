// The executable's headless path on the shipped content: it boots the manager scene, starts the
// first level with a touch, and two runs with one seed write the same trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <functional>

#include "app/Game.h"
#include "app/Registration.h"
#include "arena/IngameManager.h"
#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "menus/SettingsPanel.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each instance: the process id separates processes, the counter separates
// instances within one. Pass it by reference, because a copy would delete the folder when it is
// destroyed.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("brick-headless-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    static inline int counter = 0;
};

// A file that cannot be opened gives an empty string and no error, so callers must check the
// content themselves.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Profile and trace are both named after the run, so two runs in one folder each start from a
// fresh profile. The seed is the same for all of them.
std::string RunOnce(const TempDir& dir, const std::string& name, int frames) {
    app::Options o;
    o.headless = true;
    o.frames = frames;
    o.seed = 7;
    o.profile = (dir.path / (name + "-profile")).string();
    o.trace = (dir.path / (name + ".jsonl")).string();
    EXPECT_EQ(app::RunGame(o), 0);
    return ReadAll(o.trace);
}

TEST(HeadlessTest, BootsTheManagerSceneAndStartsTheFirstLevelWithoutErrors) {
    TempDir dir;
    engine::LogCapture log;
    std::string trace = RunOnce(dir, "boot", 240);
    EXPECT_NE(trace.find("\"event\":\"LevelLoaded\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"event\":\"OnHoldStart\""), std::string::npos) << "the first touch starts the level";
    EXPECT_NE(trace.find("\"event\":\"LevelStart\""), std::string::npos);
    EXPECT_NE(trace.find("\"event\":\"LoadSceneFinish\""), std::string::npos);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_TRUE(log.Contains("Create level List")) << "a fresh profile creates the level list";
}

// --start-level picks the level whatever the profile holds: the first level's start carries the
// stored level, and the level list is made afresh for the first pass.
TEST(HeadlessTest, StartLevelBeginsAtTheGivenLevel) {
    TempDir dir;
    // The higher level comes first. The second run then finds the profile left by the first and
    // must still start at level 1.
    for (int level : {3, 1}) {
        app::Options o;
        o.headless = true;
        o.frames = 120;
        o.startLevel = level;
        o.profile = (dir.path / "profile").string();  // the same profile: the second run goes back
        o.trace = (dir.path / "start.jsonl").string();
        EXPECT_EQ(app::RunGame(o), 0);
        const std::string trace = ReadAll(o.trace);
        // The event counts levels from 0, the option from 1: level 3 is traced as value 2 and
        // level 1 as value 0.
        EXPECT_NE(trace.find("\"event\":\"LevelStart\",\"args\":{\"value\":" + std::to_string(level - 1) + "}"),
                  std::string::npos)
            << trace;
    }
}

// A run that ends at the win (here: one level asked for) still stores the whole level-end
// reward, though its pick-ups had no time to land.
TEST(HeadlessTest, TheWinRewardIsStoredWhenTheRunEndsAtOnce) {
    TempDir dir;
    app::Options o;
    o.headless = true;
    // No frame count is given, so the win is what ends this run.
    o.levels = 1;
    o.startLevel = 1;
    o.profile = (dir.path / "profile").string();
    EXPECT_EQ(app::RunGame(o), 0);
    // The profile is opened again from outside, through a new world, so the values below come from
    // what the run stored and not from its memory.
    engine::Profile::SetFolder(o.profile);
    test::OwnedWorld reader;
    // The stored level counts from 0 and moves on by one with the win.
    EXPECT_EQ(engine::Prefs::GetInt("Level", 0), 1) << "the first level was won";
    EXPECT_EQ(engine::Prefs::GetInt("Currency0", 0), 50);
    engine::Profile::ClearFolder();
}

TEST(HeadlessTest, SameSeedSameTrace) {
    TempDir dir;
    std::string a = RunOnce(dir, "a", 300);
    std::string b = RunOnce(dir, "b", 300);
    // Two missing traces would both read as empty and compare equal, so the first must hold
    // something.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace

namespace {

// A copy of the shipped content to damage.
struct ContentCopy {
    // The folder is declared before the root because the root's path is built from it. On
    // destruction the content root is set back first, and only then does the folder delete the
    // copy.
    TempDir dir;
    fs::path root = dir.path / "content";
    ContentCopy() {
        fs::copy(BRICK_SOURCE_DIR "/content", root, fs::copy_options::recursive);
        engine::Content::SetRoot(root.string());
    }
    ~ContentCopy() { engine::Content::SetRoot(BRICK_SOURCE_DIR "/content"); }
};

app::Options Headless(const TempDir& dir, int levels) {
    app::Options o;
    o.headless = true;
    o.levels = levels;
    o.profile = (dir.path / "profile").string();
    return o;
}

TEST(HeadlessTest, ALevelThatCannotLoadEndsTheRunWithAnErrorNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
    };
    // Each case damages a new copy, so the deleted file of the first is there again to be cut in
    // half by the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentCopy content;
        c.damage(content.root / "scenes/Level01.scene.json");
        engine::LogCapture log;
        app::Options o = Headless(content.dir, 1);
        o.content = content.root.string();
        EXPECT_EQ(app::RunGame(o), app::kExitContentError);
        // This stops the test if nothing was logged, since taking the last entry of an empty list
        // is undefined.
        ASSERT_FALSE(log.errors().empty());
        EXPECT_NE(log.errors().back().find("Level01.scene.json"), std::string::npos) << log.errors().back();
    }
}

TEST(HeadlessTest, ProgressThatCannotBeSavedEndsWithItsOwnExitCode) {
    TempDir dir;
    app::Options o;
    o.headless = true;
    o.frames = 120;
    // The profile path names an ordinary file, so no folder can be made there and every save into
    // it must fail.
    o.profile = (dir.path / "a-file").string();
    std::ofstream(o.profile) << "not a folder";
    engine::LogCapture log;
    EXPECT_EQ(app::RunGame(o), app::kExitNotSaved);
    EXPECT_TRUE(log.Contains("could not write")) << "said while playing on";
}

TEST(HeadlessTest, FocusLostBeforeTheFirstLevelIsReadyDoesNothingAndPausesAfter) {
    TempDir dir;
    engine::Profile::SetFolder((dir.path / "profile").string());
    app::RegisterAllTypes();
    engine::LogCapture log;
    {
        // The inner block destroys the world before the log is checked and the profile folder is
        // cleared.
        test::OwnedWorld world;
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        // Every moment of start-up, from before the event bus exists to the level being ready.
        bool ready = false;
        for (int frame = 0; frame < 600 && !ready; ++frame) {
            // Called before every step, so each state that start-up passes through meets a lost
            // focus once.
            EXPECT_NO_THROW(app::OnWindowFocusLost()) << "frame " << frame;
            ready = world.FindObjectOfType<IngameManager>() != nullptr;
            auto* panel = world.FindObjectOfType<SettingsPanel>(true);
            // A panel may exist before the level is ready, and losing the focus must not have
            // opened it by then.
            if (!ready && panel) {
                EXPECT_FALSE(panel->sceneObject().activeInHierarchy()) << "frame " << frame;
            }
            world.Step(1.0f / 60.0f);
        }
        ASSERT_TRUE(ready);
        // The last pass of the loop already made this call with the manager present, so repeating
        // it must leave the panel open and not close it again.
        app::OnWindowFocusLost();
        world.RunFrames(60, 1.0f / 60.0f);
        auto* panel = world.FindObjectOfType<SettingsPanel>(true);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->sceneObject().activeInHierarchy()) << "paused through the settings panel";
        world.Quit();
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    engine::Profile::ClearFolder();
}

}  // namespace
