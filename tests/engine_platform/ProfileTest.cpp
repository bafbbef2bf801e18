/*
 * Tests how the profile folder is chosen from an explicit override, the environment and the
 * application's folder name, and how the command line sets the override. These settings belong to
 * the whole process and outlast a test, so each test sets what it depends on first. Environment
 * variables are changed through EnvVar, which puts them back at the end of its scope.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/Profile.h"

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because the pointer from getenv may not stay
        // valid after setenv or unsetenv.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set, which differs from being set to "": the first is
    // undone with unsetenv, the second with setenv.
    std::optional<std::string> old_;
};

TEST(Profile, FolderComesFromTheOverrideThenXdgThenHome) {
    engine::Profile::ClearFolder();
    engine::Profile::SetApplicationFolder("brick-isles");
    EnvVar home("HOME", "/home/player");
    {
        EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(engine::Profile::Folder(), "/data/xdg/brick-isles");
        engine::Profile::SetFolder("/tmp/p");
        // The override is used exactly as given, without the application's folder added to it.
        EXPECT_EQ(engine::Profile::Folder(), "/tmp/p");
        engine::Profile::ClearFolder();
    }
    // Unset, empty and relative values all count as no usable XDG_DATA_HOME, so the path is built
    // from HOME.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        EnvVar x("XDG_DATA_HOME", xdg);
        EXPECT_EQ(engine::Profile::Folder(), "/home/player/.local/share/brick-isles")
            << (xdg ? xdg : "unset");
    }
}

TEST(Profile, EachGameHasItsOwnFolderAndTheNameStaysOneComponent) {
    engine::Profile::ClearFolder();
    EnvVar home("HOME", "/home/player");
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    engine::Profile::SetApplicationFolder("coin-dash");
    EXPECT_EQ(engine::Profile::Folder(), "/home/player/.local/share/coin-dash");
    // Refused names are empty, start with a dot or contain a slash; the last two kinds could hide
    // the folder or lead out of the data directory.
    for (const char* bad : {"", "..", ".hidden", "a/b", "../escape"}) {
        EXPECT_THROW(engine::Profile::SetApplicationFolder(bad), std::invalid_argument) << bad;
        EXPECT_EQ(engine::Profile::ApplicationFolder(), "coin-dash") << "a refused name changes nothing";
    }
    // Puts back the name used by the test above, since it is shared by the whole process.
    engine::Profile::SetApplicationFolder("brick-isles");
}

TEST(Profile, CommandLineOption) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        std::string folder;  // expected after the call
    };
    const std::vector<Case> cases = {
        {{"brick-isles", "--profile", "/tmp/a"}, true, "/tmp/a"},
        {{"brick-isles", "--headless", "--profile=/tmp/b", "--seed", "3"}, true, "/tmp/b"},
        {{"brick-isles", "--profile"}, false, "/before"},
        {{"brick-isles", "--profile="}, false, "/before"},
        {{"brick-isles", "--seed", "3"}, true, "/before"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a call which leaves the folder alone can be told from
        // one which changes it. A --profile without a value fails and keeps "/before"; arguments
        // without the option succeed and keep it too.
        engine::Profile::SetFolder("/before");
        std::string error;
        EXPECT_EQ(engine::Profile::ApplyArguments(static_cast<int>(c.args.size()), c.args.data(), &error),
                  c.ok)
            << c.args.back();
        EXPECT_EQ(engine::Profile::Folder(), c.folder) << c.args.back();
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("--profile"), std::string::npos);
        }
    }
    engine::Profile::ClearFolder();
}

}  // namespace
