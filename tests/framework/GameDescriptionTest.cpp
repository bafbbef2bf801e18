/*
 * Checks that switching the process-wide game description also switches the stored-settings
 * folder, and that a rejected description changes neither. It installs a valid description, then
 * tries spoiled copies against it, and finally restores what was there before.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/platform/Profile.h"
#include "framework/GameDescription.h"

namespace {

// A game's description decides its stored-settings folder; a bad one is refused whole, leaving the
// running game as it was.
TEST(GameDescription, UseGameSetsTheProfileFolderAndRefusesBadFields) {
    // A copy, not a reference, so it keeps the old values through the UseGame calls and can be put
    // back at the end.
    const Tandrix::GameDescription before = Tandrix::Game();
    const std::string folderBefore = engine::Profile::ApplicationFolder();

    Tandrix::GameDescription dash;
    dash.name = "Coin Dash";
    dash.profileFolder = "coin-dash";
    dash.levelLoaderScene = "DashLoader";
    Tandrix::UseGame(dash);
    EXPECT_EQ(engine::Profile::ApplicationFolder(), "coin-dash");
    EXPECT_EQ(Tandrix::Game().levelLoaderScene, "DashLoader");
    EXPECT_EQ(Tandrix::Game().managerScene, "ManagerScene") << "unset names keep the framework's own";

    struct Case {
        const char* what;
        void (*spoil)(Tandrix::GameDescription&);
    };
    const Case cases[] = {
        {"empty name", [](Tandrix::GameDescription& g) { g.name.clear(); }},
        {"empty scene", [](Tandrix::GameDescription& g) { g.emptyScene.clear(); }},
        {"folder with a separator", [](Tandrix::GameDescription& g) { g.profileFolder = "../x"; }},
    };
    for (const Case& c : cases) {
        // Starting from the valid description leaves one fault per case, so the exception can only
        // come from that field.
        Tandrix::GameDescription bad = dash;
        c.spoil(bad);
        EXPECT_THROW(Tandrix::UseGame(bad), std::invalid_argument) << c.what;
        EXPECT_EQ(Tandrix::Game().name, "Coin Dash") << c.what;
        EXPECT_EQ(engine::Profile::ApplicationFolder(), "coin-dash") << c.what;
    }

    Tandrix::UseGame(before);
    EXPECT_EQ(engine::Profile::ApplicationFolder(), folderBefore);
}

}  // namespace
