#pragma once
// A temporary profile folder per test, and a runtime whose stores open on it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Profile.h"

namespace test {

struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brick-platform-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class PlatformTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    PlatformTest() {
        engine::Profile::SetFolder(dir.path);
        world.random().InitState(1234);
    }
    ~PlatformTest() override { engine::Profile::ClearFolder(); }
    void Frames(int n) { world.RunFrames(n, kFrame); }

    // Declared first: removed only after the runtime has written its last state on destruction.
    TempFolder dir;
    engine::LogCapture log;
    test::OwnedWorld world;
};

}  // namespace test
