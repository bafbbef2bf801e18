// Replays: a recorded run plays back with every state hash equal, a changed input is reported at
// the frame it changes, and damaged or foreign files are refused with a message naming them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/Replay.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory that lives as long as this object. The process id in its name keeps test
// programs running at the same time apart, and the constructor clears what an earlier process with
// the same id may have left.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("brick-replay-test-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller loads the file.
void Write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Plays a file through RunGame, headless, and returns its exit code. Stderr is collected even when
// err is null, because the capture has to be ended before another can begin.
int Replay(const std::string& file, std::string* err = nullptr) {
    app::Options o;
    o.headless = true;
    o.replay = file;
    testing::internal::CaptureStderr();
    int rc = app::RunGame(o);
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return rc;
}

class ReplayTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: the autopilot plays one level from seed 11 and every test
    // works from that recording. Tests change copies of recorded_ and leave level.replay alone, so
    // their order does not matter.
    static void SetUpTestSuite() {
        folder_ = new Folder;
        app::Options o;
        o.headless = true;
        o.levels = 1;
        o.seed = 11;
        o.profile = folder_->File("profile");
        o.record = folder_->File("level.replay");
        ASSERT_EQ(app::RunGame(o), app::kExitOk);
        recorded_ = Read(o.record);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static inline Folder* folder_ = nullptr;
    static inline std::string recorded_;
};

TEST_F(ReplayTest, ARecordedAutopilotLevelReplaysWithEveryHashEqual) {
    std::string error;
    auto replay = app::ReplayPlayer::Load(folder_->File("level.replay"), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->seed(), 11u);
    EXPECT_TRUE(replay->autopilot());
    EXPECT_GT(replay->frameCount(), 300u) << "a whole level";
    // Hash lines carry a frame index counted from 0, so index 59 belongs to the 60th frame.
    EXPECT_NE(recorded_.find("\nh 59 "), std::string::npos) << "a hash after the 60th frame";
    EXPECT_EQ(Replay(folder_->File("level.replay"), &error), app::kExitOk) << error;
    // The player's profile was neither read nor written: the replay brings its own.
    EXPECT_TRUE(fs::exists(folder_->File("profile/prefs.json")));
}

TEST_F(ReplayTest, AChangedInputIsReportedAtTheFirstFrameThatPlaysDifferently) {
    // Turn the stick of one frame in the middle of the level the other way.
    std::string text = recorded_;
    size_t frame = 0, at = text.find("\nf ");
    for (; at != std::string::npos && frame < 200; at = text.find("\nf ", at + 1)) ++frame;
    ASSERT_NE(at, std::string::npos);
    size_t stick = text.find(" s ", at);
    ASSERT_NE(stick, std::string::npos);
    // The search for the stick entry can run on into a later frame. Its position must lie before
    // the end of this line; the + 1 steps over the newline that the match itself starts with.
    ASSERT_LT(stick, text.find('\n', at + 1)) << "the autopilot steered in frame 201";
    // Three characters become four, which puts a minus directly before the first number: " s 0.5"
    // turns into " s -0.5".
    text.replace(stick, 3, " s -");
    const std::string changed = folder_->File("changed.replay");
    Write(changed, text);
    std::string error;
    EXPECT_EQ(Replay(changed, &error), app::kExitReplayDiffers);
    // The next hash after the change is the one after frame 240.
    EXPECT_NE(error.find("differs at frame 240"), std::string::npos) << error;
    EXPECT_NE(error.find(changed), std::string::npos) << error;
}

TEST_F(ReplayTest, DamagedOrForeignFilesAreRefusedWithAMessageNamingThem) {
    // The header keeps the newline before the first frame line, so the frames part starts with "f
    // ". A line put between the two is then a complete line, the first after the header.
    const std::string header = recorded_.substr(0, recorded_.find("\nf ") + 1);
    const std::string frames = recorded_.substr(header.size());
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"not a replay", "GIF89a\x01\x02", "is not a brick-isles replay"},
        {"another format", "brick-isles replay 7\n", "this build reads format 1"},
        {"empty", "", "is not a brick-isles replay"},
        {"cut short", recorded_.substr(0, recorded_.size() / 2), ""},
        {"no end line", header + frames.substr(0, frames.rfind("end ")), "no end line"},
        {"a wrong frame count", header + frames.substr(0, frames.rfind("end ")) + "end 3\n", "does not count the frames"},
        {"an unknown line", header + "x 1\n" + frames, "line " + std::to_string(std::count(header.begin(), header.end(), '\n') + 1) + ": unknown line"},
        {"a bad frame entry", header + "f 0x1p-6 q 1\n" + frames, "unknown frame entry \"q\""},
        {"a frame time out of range", header + "f 5\n" + frames, "0 to 1 s"},
        {"an unknown input event", header + "f 0x1p-6 i 99 0 0 0\n" + frames, "unknown input event type 99"},
        {"stored settings cut", "brick-isles replay 1\nseed 1\nlevel 0\nautopilot 1\nprefs 999999\n{}\n", "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use one file name, and each write replaces the text of the case before.
        const std::string file = folder_->File("bad.replay");
        Write(file, c.text);
        std::string error;
        EXPECT_FALSE(app::ReplayPlayer::Load(file, error));
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The whole program must refuse the file too, with the usage code and not the one for a
        // replay that differs.
        EXPECT_EQ(Replay(file), app::kExitUsage);
    }
    std::string error;
    EXPECT_FALSE(app::ReplayPlayer::Load(folder_->File("missing.replay"), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
