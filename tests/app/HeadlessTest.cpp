// The executable's headless path on the shipped content: it boots the manager scene, starts the
// first level with a touch, and two runs with one seed write the same trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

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

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

TEST(HeadlessTest, SameSeedSameTrace) {
    TempDir dir;
    std::string a = RunOnce(dir, "a", 300);
    std::string b = RunOnce(dir, "b", 300);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
