#pragma once
// A test world whose stored settings and analytics log live in a fresh temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Profile.h"
#include "support/TestWorld.h"

namespace test {

// A base of its own so that the folder outlives the world (which writes settings as it goes).
struct TempProfile {
    TempProfile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "framework-test-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::Profile::SetFolder(folder);
    }
    ~TempProfile() {
        engine::Profile::ClearFolder();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};

class FrameworkTest : public TempProfile, public WorldTest {};

}  // namespace test
