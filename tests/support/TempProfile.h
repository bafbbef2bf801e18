#pragma once
// A fresh profile folder for one test: stored settings and the analytics log never touch the real
// profile. Make it a base that comes before the World, so the folder outlives the world's writes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Profile.h"

namespace test {

struct TempProfile {
    TempProfile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brick-test-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::Profile::SetFolder(folder);
    }
    ~TempProfile() {
        engine::Profile::ClearFolder();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;
    std::string folder;
};

}  // namespace test
