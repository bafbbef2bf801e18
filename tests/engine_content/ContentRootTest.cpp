// Finding the content root: the order of the places looked in, what makes a folder usable, and
// the one-line error that names every folder tried.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"

namespace {

namespace fs = std::filesystem;
using engine::Content::CheckRoot;
using engine::Content::FindRoot;
using engine::Content::RootSearch;

// Builds small folder trees on disk and checks which of them the content search picks, and why it
// turns the others down. The fixture gives each test its own temporary folder, and Content()
// plants a build.json there and returns the folder's path in the form the search is expected to
// report. The search tests fill a RootSearch by hand and switch developerFallback off where the
// source tree could otherwise answer for a folder that ought to be missing. CheckRoot is tested on
// its own with a table of build lists.
class ContentRootTest : public ::testing::Test {
protected:
    // Under node every process has pid 42; the test's name keeps suites run in parallel apart.
    fs::path dir =
        fs::temp_directory_path() / ("brick-content-root-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        // Process ids are reused, so a run that ended before TearDown may have left this same
        // folder behind; remove_all accepts a folder that is not there.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A folder with a build list of one scene (or the given build.json text).
    std::string Content(const std::string& rel,
                        const std::string& build = R"({"scenes": ["scenes/A.scene.json"]})") {
        fs::path p = dir / rel;
        fs::create_directories(p);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can read the file.
        std::ofstream(p / "build.json") << build;
        // Results are compared as strings, so the path must be spelled the way FindRoot spells it.
        return p.lexically_normal().string();
    }
};

TEST_F(ContentRootTest, LooksInTheOrderAnInstalledProgramWould) {
    // An installed tree: <prefix>/bin/brick-isles beside <prefix>/share/brick-isles/content.
    fs::create_directories(dir / "prefix/bin");
    // All four folders exist from the start. The sources are then added from the weakest to the
    // strongest, so each new winner beats a usable folder and not just an empty place.
    const std::string installed = Content("prefix/share/brick-isles/content");
    const std::string beside = Content("prefix/bin/content");
    const std::string env = Content("env");
    const std::string cli = Content("cli");

    RootSearch s;
    s.executableFolder = (dir / "prefix/bin").string();
    s.developerFallback = false;
    EXPECT_EQ(FindRoot(s).folder, installed);
    EXPECT_EQ(FindRoot(s).origin, "installed data");

    // Without this the installed folder would keep winning, since it ranks above the one beside
    // the executable.
    fs::remove_all(installed);
    EXPECT_EQ(FindRoot(s).folder, beside) << "an unpacked archive keeps content/ beside the executable";

    s.environment = env;
    EXPECT_EQ(FindRoot(s).folder, env);
    // The test never sets environmentName, so this origin is the one a default RootSearch reports.
    EXPECT_EQ(FindRoot(s).origin, "BRICK_ISLES_CONTENT");

    s.commandLine = cli;
    EXPECT_EQ(FindRoot(s).folder, cli);
    EXPECT_EQ(FindRoot(s).origin, "--content");
}

TEST_F(ContentRootTest, AnUnusableEnvironmentFolderFallsThroughButAnUnusableOptionDoesNot) {
    fs::create_directories(dir / "prefix/bin");
    const std::string installed = Content("prefix/share/brick-isles/content");
    RootSearch s;
    s.executableFolder = (dir / "prefix/bin").string();
    s.developerFallback = false;
    s.environment = (dir / "missing").string();
    EXPECT_EQ(FindRoot(s).folder, installed);

    // The player named this folder: quietly playing something else would hide the mistake.
    s.commandLine = (dir / "missing").string();
    // The installed folder is still on disk and was found a moment ago, so an empty result shows
    // that the search stopped at the option.
    auto found = FindRoot(s);
    EXPECT_TRUE(found.folder.empty());
    EXPECT_NE(found.error.find((dir / "missing").string() + " (--content: no such folder)"),
              std::string::npos)
        << found.error;
}

TEST_F(ContentRootTest, RelativeFoldersAreMadeAbsolute) {
    const std::string env = Content("rel");
    fs::path saved = fs::current_path();
    // The working folder belongs to the whole process. FindRoot must run while it is changed, and
    // it is put back before TearDown deletes the folder.
    fs::current_path(dir);
    RootSearch s;
    s.environment = "./rel/";
    s.developerFallback = false;
    auto found = FindRoot(s);
    fs::current_path(saved);
    // "./rel/" has to come back as <dir>/rel, without the leading dot or the trailing slash.
    EXPECT_EQ(found.folder, env);
}

TEST_F(ContentRootTest, AFolderIsUsableOnlyWithAValidBuildListOfScenes) {
    struct Case {
        const char* name;
        const char* build;  // nullptr: no build.json
        const char* mention;
    };
    const Case cases[] = {
        {"good", R"({"scenes": ["scenes/ManagerScene.scene.json"]})", ""},
        {"none", nullptr, "no build.json"},
        {"broken", R"({"scenes": [)", "build.json"},
        {"empty", R"({"scenes": []})", "lists no scene"},
        {"unknown", R"({"levels": []})", "unknown key"},
        {"escape", R"({"scenes": ["../x.scene.json"]})", "scenes[0]"},
    };
    for (const Case& c : cases) {
        std::string folder;
        if (c.build) {
            folder = Content(c.name, c.build);
        } else {
            // The folder must exist here, or the reason would be "no such folder" and not "no
            // build.json".
            folder = (dir / c.name).string();
            fs::create_directories(folder);
        }
        std::string why = CheckRoot(folder);
        // The usable case needs an exact comparison: searching for an empty mention succeeds in
        // every string, so it would accept any complaint.
        if (*c.mention == '\0') {
            EXPECT_EQ(why, "") << c.name;
        } else {
            EXPECT_NE(why.find(c.mention), std::string::npos) << c.name << ": " << why;
        }
    }
    EXPECT_EQ(CheckRoot((dir / "nowhere").string()), "no such folder");
}

TEST_F(ContentRootTest, NothingUsableGivesOneLineNamingEveryFolderTried) {
    fs::create_directories(dir / "prefix/bin");
    // This candidate exists but its build list is broken, while the other two folders are absent,
    // so both kinds of failure end up in the one error.
    Content("prefix/bin/content", "{");
    RootSearch s;
    s.environment = (dir / "env").string();
    s.executableFolder = (dir / "prefix/bin").string();
    s.developerFallback = false;
    auto found = FindRoot(s);
    EXPECT_TRUE(found.folder.empty());
    EXPECT_EQ(found.error.find('\n'), std::string::npos);
    // The " (" after the path ties each folder to its own reason and keeps a longer path that
    // starts the same from matching.
    for (const std::string& folder :
         {(dir / "env").string(), (dir / "prefix/share/brick-isles/content").string(),
          (dir / "prefix/bin/content").string()})
        EXPECT_NE(found.error.find(folder + " ("), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("BRICK_ISLES_CONTENT: no such folder"), std::string::npos) << found.error;
}

TEST_F(ContentRootTest, TheSourceTreeIsTriedLastAndOnlyInADeveloperBuild) {
    RootSearch s;
    s.executableFolder = (dir / "bin").string();
    auto candidates = engine::Content::RootCandidates(s);
    // Must be an ASSERT: back() on an empty list is undefined.
    ASSERT_FALSE(candidates.empty());
    if (engine::Content::HasDeveloperRoot()) {
        EXPECT_EQ(candidates.back().origin, "source tree");
        EXPECT_EQ(candidates.back().folder,
                  fs::path(BRICK_SOURCE_DIR "/content").lexically_normal().string());
    } else {
        EXPECT_NE(candidates.back().origin, "source tree");
    }
    s.developerFallback = false;
    for (const auto& c : engine::Content::RootCandidates(s)) EXPECT_NE(c.origin, "source tree");
}

}  // namespace
