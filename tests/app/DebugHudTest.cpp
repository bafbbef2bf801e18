// The developer overlay on the shipped content: shown by --debug, toggled by F3, it shows the
// frame time and the level, then the game's own lines (the teams' stacks and castles).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Registration.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/Profile.h"
#include "engine/ui/Text.h"
#include "runner/DebugHud.h"

namespace {

namespace fs = std::filesystem;

bool ShowsText(test::OwnedWorld& w, const std::string& prefix) {
    for (engine::Text* t : w.FindObjectsOfType<engine::Text>())
        if (t->text.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(DebugHudTest, ShowsFrameTimeAndLevelAndTogglesWithF3) {
    fs::path profile = fs::temp_directory_path() / ("brick-hud-" + std::to_string(::getpid()));
    fs::remove_all(profile);
    engine::Profile::SetFolder(profile.string());
    app::RegisterAllTypes();
    engine::LogCapture log;
    {
        test::OwnedWorld world;
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        Tandrix::Runner::DebugHud::Create(true, app::BrickIslesSetup().debugLines);
        world.RunFrames(30);
        EXPECT_TRUE(ShowsText(world, "frame "));
        EXPECT_TRUE(ShowsText(world, "level 1"));
        EXPECT_TRUE(ShowsText(world, "Player stack "));
        EXPECT_TRUE(ShowsText(world, "Player castle "));
        world.GetSystem<engine::InputState>().ScriptKeyDown(engine::Key::F3);
        world.RunFrames(2);
        EXPECT_FALSE(ShowsText(world, "frame ")) << "F3 hides the overlay";
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    fs::remove_all(profile);
    engine::Profile::ClearFolder();
}

}  // namespace
