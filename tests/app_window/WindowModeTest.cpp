// The executable's window mode, offscreen: it boots the shipped content, draws real frames and
// writes the picture asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Game.h"
#include "engine/core/Log.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

TEST(WindowModeTest, ScreenshotOfTheFirstLevelShowsTheArena) {
    fs::path dir = fs::temp_directory_path() / ("brick-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::Options o;
    o.frames = 90;
    o.profile = (dir / "profile").string();
    o.screenshot = (dir / "shot.png").string();
    engine::LogCapture log;
    ASSERT_EQ(app::RunGame(o), 0);
    ASSERT_TRUE(fs::exists(o.screenshot));
    // A PNG of a 1280x720 frame with the arena, the water and the UI in it is far from a flat fill.
    EXPECT_GT(fs::file_size(o.screenshot), 50u * 1024u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    fs::remove_all(dir);
}

}  // namespace
