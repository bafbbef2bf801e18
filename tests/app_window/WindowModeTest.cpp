// The executable's window mode, offscreen: it boots the shipped content, draws real frames and
// writes the picture asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// Runs the real window mode for 90 frames and judges the picture by its file size alone, since a
// nearly uniform image compresses to very little.
TEST(WindowModeTest, ScreenshotOfTheFirstLevelShowsTheArena) {
    fs::path dir = fs::temp_directory_path() / ("brick-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // SDL picks its drivers from the environment when it starts, so both are set before RunGame.
    // No display or sound device is needed.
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

namespace {

// Width and height of a PNG file, from its header.
std::pair<int, int> PngSize(const std::string& path) {
    // The sizes are two big-endian numbers of four bytes, at offsets 16 and 20. A width of 800 is
    // stored as 0, 0, 3, 32, which gives 3 * 256 + 32. If the file is missing, the zeroed buffer
    // gives 0 by 0 and the comparison fails.
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// One folder for all runs of a test, so a second run finds the settings that the first one stored.
// It is emptied at the start and removed at the end.
struct WindowRun {
    fs::path dir = fs::temp_directory_path() / ("brick-window-opts-" + std::to_string(::getpid()));
    WindowRun() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~WindowRun() { fs::remove_all(dir); }
    // Returns new options each time, with no window size or mode chosen. The paths are the same on
    // every call, so a later run overwrites the earlier picture.
    app::Options Options() const {
        app::Options o;
        o.frames = 3;
        o.profile = (dir / "profile").string();
        o.screenshot = (dir / "shot.png").string();
        return o;
    }
    // The stored settings as the run left them.
    std::string Stored() const {
        std::ifstream in(dir / "profile" / "prefs.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(WindowModeTest, SizeOptionWinsOverTheStoredSizeAndTheSizeIsRemembered) {
    WindowRun run;
    app::Options o = run.Options();
    o.width = 800;
    o.height = 600;
    ASSERT_EQ(app::RunGame(o), 0);
    EXPECT_EQ(PngSize(o.screenshot), std::make_pair(800, 600))
        << "the 3D view and the UI drew at the new size";
    // Matches the complete entry, so key and value must belong together; finding 800 somewhere
    // else in the file is not enough.
    EXPECT_NE(run.Stored().find(R"({"key":"WindowWidth","int":800})"), std::string::npos) << run.Stored();
    EXPECT_NE(run.Stored().find(R"({"key":"WindowHeight","int":600})"), std::string::npos);
    EXPECT_NE(run.Stored().find(R"("key":"WindowX")"), std::string::npos) << "the place is remembered too";

    // The next run without the option opens at the remembered size.
    ASSERT_EQ(app::RunGame(run.Options()), 0);
    EXPECT_EQ(PngSize(o.screenshot), std::make_pair(800, 600));
}

TEST(WindowModeTest, AnUnusableStoredSizeOpensAtTheDefaultWithALogLine) {
    WindowRun run;
    // The stream does not create folders, so the profile folder must exist before the settings are
    // written.
    fs::create_directories(run.dir / "profile");
    std::ofstream(run.dir / "profile" / "prefs.json")
        << R"({"format":1,"entries":[{"key":"WindowHeight","int":7},{"key":"WindowWidth","int":90000}]})";
    engine::LogCapture log;
    app::Options o = run.Options();
    ASSERT_EQ(app::RunGame(o), 0);
    // One value is far too small and the other far too large. Neither is clamped: the window opens
    // at the default size, and the log names the rejected pair as width by height.
    EXPECT_EQ(PngSize(o.screenshot), std::make_pair(1280, 720));
    EXPECT_TRUE(log.Contains("stored size 90000x7 is not usable"))
        << (log.lines().empty() ? "" : log.lines().back());
}

TEST(WindowModeTest, FullscreenAndWindowedOptionsAreTheChoiceThePlayerLeavesWith) {
    WindowRun run;
    app::Options o = run.Options();
    o.fullscreen = true;
    ASSERT_EQ(app::RunGame(o), 0);
    EXPECT_NE(run.Stored().find(R"({"key":"WindowFullscreen","int":1})"), std::string::npos) << run.Stored();
    // Leaving the option unset is not the same as false: this run keeps the stored 1, while the
    // run below sets false and stores 0.
    ASSERT_EQ(app::RunGame(run.Options()), 0);
    EXPECT_NE(run.Stored().find(R"({"key":"WindowFullscreen","int":1})"), std::string::npos) << "remembered";
    o.fullscreen = false;
    ASSERT_EQ(app::RunGame(o), 0);
    EXPECT_NE(run.Stored().find(R"({"key":"WindowFullscreen","int":0})"), std::string::npos) << run.Stored();
}

// Records 60 autopilot frames in a window, then plays them back once with a window and once
// without. Both must end with the normal exit code, so drawing must not influence the play.
TEST(WindowModeTest, AWindowRecordingReplaysInTheWindowAndHeadless) {
    fs::path dir = fs::temp_directory_path() / ("brick-window-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::Options o;
    o.frames = 60;
    o.autopilot = true;
    o.shadows = false;  // the software renderer's time is not what is tested here
    o.profile = (dir / "profile").string();
    o.screenshot = (dir / "recorded.png").string();
    o.record = (dir / "window.replay").string();
    ASSERT_EQ(app::RunGame(o), app::kExitOk);

    app::Options window;
    // Neither replay sets a profile, a frame limit or the autopilot; only the recording is named.
    window.replay = o.record;
    window.shadows = false;
    window.screenshot = (dir / "replayed.png").string();  // a window even without a display
    EXPECT_EQ(app::RunGame(window), app::kExitOk);
    EXPECT_TRUE(fs::exists(window.screenshot));
    app::Options headless;
    headless.headless = true;
    headless.replay = o.record;
    EXPECT_EQ(app::RunGame(headless), app::kExitOk);
    fs::remove_all(dir);
}

}  // namespace
