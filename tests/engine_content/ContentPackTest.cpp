// Content packs beneath the root: which layer a path reads from, that a game's own file wins over
// the pack's, that packs do not widen what a path may reach, and how a pack is found and checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"

namespace {

namespace fs = std::filesystem;
namespace Content = engine::Content;

class ContentPackTest : public ::testing::Test {
protected:
    // One folder per test: a test that fails half-way leaves nothing in the next one's way.
    fs::path dir = fs::temp_directory_path() /
                   ("content-pack-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string oldRoot;
    std::vector<std::string> oldPacks;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        oldRoot = Content::Root();
        oldPacks = Content::Packs();
    }
    void TearDown() override {
        Content::SetRoot(oldRoot);
        Content::SetPacks(oldPacks);
        fs::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string Folder(const std::string& rel) { return (dir / rel).lexically_normal().string(); }
};

TEST_F(ContentPackTest, TheGamesFileWinsAndThePacksFillIn) {
    Write("game/build.json", R"({"scenes": ["scenes/L.scene.json"]})");
    Write("game/ui/Panel.txt", "game");
    Write("low/ui/Panel.txt", "pack");
    Write("low/ui/Counter.txt", "low");
    Write("lower/ui/Counter.txt", "lower");
    Write("lower/ui/Iris.txt", "iris");
    Content::SetRoot(Folder("game"));
    Content::SetPacks({Folder("low") + "/", Folder("lower")});

    struct Case {
        const char* path;
        const char* text;
    } cases[] = {
        {"ui/Panel.txt", "game"},   // the game overrides the pack
        {"ui/Counter.txt", "low"},  // the first pack that has it
        {"ui//Iris.txt", "iris"},   // tidied, then found in the last pack
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Content::ReadText(c.path), c.text) << c.path;
        EXPECT_TRUE(Content::Exists(c.path)) << c.path;
    }
    EXPECT_EQ(Content::FullPath("ui/Iris.txt"), Folder("lower") + "/ui/Iris.txt");
    EXPECT_EQ(Content::Packs().front(), Folder("low")) << "trailing slashes are trimmed";

    // A file nobody has: the error names every place looked in.
    EXPECT_FALSE(Content::Exists("ui/Missing.txt"));
    try {
        Content::ReadText("ui/Missing.txt");
        FAIL() << "a missing file must throw";
    } catch (const engine::ContentError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(Folder("game")), std::string::npos) << what;
        EXPECT_NE(what.find("the pack " + Folder("lower")), std::string::npos) << what;
    }
    // The build list is the game's own, never a pack's.
    Write("low/build.json", R"({"scenes": ["scenes/P.scene.json"]})");
    EXPECT_EQ(Content::ReadBuildList(), std::vector<std::string>{"scenes/L.scene.json"});
}

TEST_F(ContentPackTest, APathMayNotLeaveThePackThatHoldsIt) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system does not resolve links the way the check needs";
#endif
    Write("game/build.json", R"({"scenes": ["scenes/L.scene.json"]})");
    Write("secret.txt", "outside");
    Write("pack/pack.json", R"({"pack": "p"})");
    fs::create_symlink(dir / "secret.txt", dir / "pack" / "link.txt");
    Content::SetRoot(Folder("game"));
    Content::SetPacks({Folder("pack")});
    EXPECT_THROW(Content::ReadText("link.txt"), engine::ContentError);
    EXPECT_THROW(Content::ReadText("../secret.txt"), engine::ContentError);
}

TEST_F(ContentPackTest, APackIsFoundLikeContentAndCheckedByItsMarker) {
    struct Case {
        const char* marker;  // nullptr: no pack.json
        const char* why;     // "" when usable
    } cases[] = {
        {R"({"pack": "framework"})", ""},
        {nullptr, "no pack.json"},
        {R"({"pack": ""})", "pack.json is not {\"pack\": \"<name>\"}"},
        {R"({"pack": "framework", "extra": 1})", "pack.json: unknown key \"extra\""},
        {R"([1, 2])", "pack.json is not {\"pack\": \"<name>\"}"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string rel = "case" + std::to_string(i++);
        fs::create_directories(dir / rel);
        if (c.marker) Write(rel + "/pack.json", c.marker);
        EXPECT_EQ(Content::CheckPack(Folder(rel)), c.why) << (c.marker ? c.marker : "(none)");
    }
    EXPECT_FALSE(Content::CheckPack(Folder("case0") + "/pack.json").empty()) << "a file is no pack";
    Write("broken/pack.json", "{");
    EXPECT_NE(Content::CheckPack(Folder("broken")).find("pack.json"), std::string::npos);

    // An installed game: <prefix>/bin/<game> beside <prefix>/share/<game>/<folder>.
    fs::create_directories(dir / "prefix/bin");
    Write("prefix/share/coins/framework-content/pack.json", R"({"pack": "framework"})");
    Content::RootSearch s;
    s.pack = true;
    s.dataName = "coins";
    s.folder = "framework-content";
    s.environmentName = "PACK_ENV";
    s.executableFolder = Folder("prefix/bin");
    s.developerFallback = false;
    Content::RootFound found = Content::FindRoot(s);
    EXPECT_EQ(found.folder, Folder("prefix/share/coins/framework-content"));
    EXPECT_EQ(found.origin, "installed data");

    s.environment = Folder("case1");  // no marker: named in the error with the variable's name
    s.executableFolder.clear();
    found = Content::FindRoot(s);
    EXPECT_TRUE(found.folder.empty());
    EXPECT_NE(found.error.find("no content pack found"), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("PACK_ENV: no pack.json"), std::string::npos) << found.error;
}

}  // namespace
