// Remappable keys: defaults, remapping and its refusals, the stored form, and damaged stored
// entries (defaults and one log line).
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "engine/platform/Display.h"
#include "engine/platform/KeyBindings.h"
#include "engine/platform/Prefs.h"

namespace {

using engine::Key;
using engine::KeyBindings;
using Outcome = engine::KeyBindings::Outcome;

// Adds two game actions to the built-in steering ones. Both helpers fetch their system from the
// fixture's world, so bindings and stored values belong to the same profile folder.
class KeyBindingsTest : public test::PlatformTest {
protected:
    engine::PrefsStore& prefs() { return world.GetSystem<engine::PrefsStore>(); }
    // Fetches the bindings and defines the game actions on each call. Calling it again is
    // harmless, because defining a known action changes nothing.
    KeyBindings& keys() {
        KeyBindings& k = world.GetSystem<KeyBindings>();
        k.Define("Pause", Key::P);
        k.Define("Restart", Key::R);
        return k;
    }
};

TEST_F(KeyBindingsTest, SteeringThenTheGameActionsOnTheirDefaults) {
    KeyBindings& k = keys();
    // Four steering actions exist before any Define; the game's two follow in the order they were
    // defined.
    ASSERT_EQ(k.bindings().size(), 6u);
    const char* order[] = {"Up", "Down", "Left", "Right", "Pause", "Restart"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(k.bindings()[i].action, order[i]);
    EXPECT_EQ(k.KeyFor("Left"), Key::LeftArrow);
    EXPECT_EQ(k.KeyFor("Pause"), Key::P);
    // Lookups do not fail: an unknown action gives Key::None, and a key without an action gives an
    // empty name.
    EXPECT_EQ(k.KeyFor("Jump"), Key::None);
    EXPECT_EQ(k.ActionFor(Key::R), "Restart");
    EXPECT_EQ(k.ActionFor(Key::Q), "");
    k.Define("Pause", Key::Q);
    EXPECT_EQ(k.KeyFor("Pause"), Key::P) << "defining again changes nothing";
    EXPECT_FALSE(prefs().HasKey(KeyBindings::kPrefsKey)) << "defaults are not written";
}

TEST_F(KeyBindingsTest, RemappingRefusesTakenAndReservedKeys) {
    KeyBindings& k = keys();
    struct Case {
        const char* action;
        Key key;
        Outcome outcome;
        // The action that already holds the key; empty for every outcome but Conflict.
        const char* other;
    };
    // The rows build on each other, so their order matters. Up moves to W, which blocks W for Down
    // but frees UpArrow for Pause; Left cannot have R because Restart still holds it.
    const Case cases[] = {
        {"Up", Key::W, Outcome::Bound, ""},
        {"Down", Key::W, Outcome::Conflict, "Up"},
        {"Pause", Key::UpArrow, Outcome::Bound, ""},  // free again once Up moved to W
        {"Left", Key::R, Outcome::Conflict, "Restart"},
        {"Left", Key::Escape, Outcome::Reserved, ""},
        {"Left", Key::F11, Outcome::Reserved, ""},
        {"Left", Key::LeftAlt, Outcome::Reserved, ""},
        {"Up", Key::W, Outcome::Unchanged, ""},
        {"Fly", Key::F, Outcome::UnknownAction, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " -> " + std::string(engine::KeyName(c.key)));
        // Remembered so that a refused change can be shown to leave the old key in place. For the
        // unknown "Fly" it is Key::None before and after.
        const Key before = k.KeyFor(c.action);
        auto r = k.Rebind(c.action, c.key);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.otherAction, c.other);
        EXPECT_EQ(k.KeyFor(c.action), c.outcome == Outcome::Bound ? c.key : before);
    }
    // Only the two actions that moved are stored; the others are left out and keep following their
    // defaults.
    EXPECT_EQ(prefs().GetString(KeyBindings::kPrefsKey), R"({"Pause":"UpArrow","Up":"W"})");
}

TEST_F(KeyBindingsTest, TheStoredFormComesBackInTheNextRunAndResetRemovesIt) {
    {
        // The inner blocks end one world before the next is built, so the second can learn the
        // keys only from the profile folder.
        test::OwnedWorld run;
        KeyBindings& k = run.GetSystem<KeyBindings>();
        k.Define("Restart", Key::R);
        ASSERT_EQ(k.Rebind("Up", Key::W).outcome, Outcome::Bound);
        ASSERT_EQ(k.Rebind("Restart", Key::F5).outcome, Outcome::Bound);
        run.Quit();
    }
    {
        test::OwnedWorld run;
        KeyBindings& k = run.GetSystem<KeyBindings>();
        // The stored F5 has to win over the default R given here.
        k.Define("Restart", Key::R);
        EXPECT_EQ(k.KeyFor("Up"), Key::W);
        EXPECT_EQ(k.KeyFor("Restart"), Key::F5);
        EXPECT_EQ(k.KeyFor("Down"), Key::DownArrow);
        k.ResetToDefaults();
        EXPECT_EQ(k.KeyFor("Up"), Key::UpArrow);
        // Reset removes the entry instead of writing the defaults out.
        EXPECT_FALSE(run.GetSystem<engine::PrefsStore>().HasKey(KeyBindings::kPrefsKey));
    }
    // Normal saving, loading and resetting must not be taken for damage.
    EXPECT_EQ(log.Count("key bindings are damaged"), 0);
}

TEST_F(KeyBindingsTest, ADamagedStoredEntryGivesTheDefaultsAndOneLogLine) {
    struct Case {
        const char* name;
        std::string stored;  // "" : an integer under the key instead of a text
        // Text that the one log line must contain, so that it names the actual problem.
        const char* mention;
    };
    // One bad entry discards the whole set, not just the action at fault. In "takes a game
    // default", P is a free key until Pause is defined with it, so that clash depends on the
    // game's own actions and still has to end in a single line.
    const Case cases[] = {
        {"not json", "{\"Up\":", "not a JSON object"},
        {"a list", "[\"W\"]", "not a JSON object"},
        {"not a name", R"({"Up":7})", "\"Up\" is not a key name"},
        {"unknown key", R"({"Up":"Pedal"})", "no key named \"Pedal\""},
        {"reserved key", R"({"Up":"Escape"})", "Escape cannot be bound"},
        {"shared key", R"({"Up":"W","Down":"W"})", "share W"},
        {"takes a game default", R"({"Up":"P"})", "share P"},
        {"wrong type", "", "not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, so no stored entry leaks into the next. Locals are
        // destroyed in reverse order: the world goes first, while its folder still exists.
        test::TempFolder folder;
        // Has to come before the world is built, because its stores open on the profile folder set
        // at that time.
        engine::Profile::SetFolder(folder.path);
        engine::LogCapture lines;
        test::OwnedWorld run;
        if (c.stored.empty())
            run.GetSystem<engine::PrefsStore>().SetInt(KeyBindings::kPrefsKey, 3);
        else
            run.GetSystem<engine::PrefsStore>().SetString(KeyBindings::kPrefsKey, c.stored);
        // First use of the bindings in this world, after the damaged entry was stored, so that
        // they find it.
        KeyBindings& k = run.GetSystem<KeyBindings>();
        k.Define("Pause", Key::P);
        k.Define("Restart", Key::R);
        // Covers all actions, including those that the damaged entry did not mention.
        for (const auto& b : k.bindings()) EXPECT_EQ(b.key, b.defaultKey) << b.action;
        EXPECT_EQ(lines.Count("key bindings are damaged"), 1);
        EXPECT_TRUE(lines.Contains(c.mention)) << (lines.lines().empty() ? "" : lines.lines().back());
        EXPECT_TRUE(lines.errors().empty()) << "damage is not a failure of the run";
        // The damaged text stays until the player changes a key.
        EXPECT_TRUE(run.GetSystem<engine::PrefsStore>().HasKey(KeyBindings::kPrefsKey));
        EXPECT_EQ(k.Rebind("Left", Key::A).outcome, Outcome::Bound);
        // The new text replaces the damaged one completely and holds just the key the player
        // chose.
        EXPECT_EQ(run.GetSystem<engine::PrefsStore>().GetString(KeyBindings::kPrefsKey), R"({"Left":"A"})");
    }
    // The row folders are gone by now. The profile must point at the fixture's folder again before
    // the fixture's world writes its last state.
    engine::Profile::SetFolder(dir.path);
}

TEST_F(KeyBindingsTest, KeyNamesGoBothWaysAndReadWell) {
    // Key::None is left out and checked below, since KeyFromName also gives None for a name it
    // does not know.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(k)), k) << engine::KeyName(k);
    }
    EXPECT_EQ(engine::KeyFromName("None"), Key::None);
    EXPECT_EQ(engine::KeyFromName("upArrow"), Key::None) << "names are exact";
    EXPECT_EQ(engine::KeyLabel(Key::Alpha7), "7");
    // Labels are for display and can differ from the stored names, here "Up" for UpArrow.
    EXPECT_EQ(engine::KeyLabel(Key::UpArrow), "Up");
    EXPECT_EQ(engine::KeyLabel(Key::LeftControl), "Left Ctrl");
    EXPECT_EQ(engine::KeyLabel(Key::Q), "Q");
}

TEST_F(KeyBindingsTest, DeveloperShortcutsLeaveBoundKeysAndKeysBeingCaptured) {
    KeyBindings& k = keys();
    auto& input = world.GetSystem<engine::InputState>();
    // Presses a key, reads the shortcut in the frame of the press, then releases it and runs
    // another frame, so that the next call starts from a key that is up.
    auto pressed = [&](Key key) {
        input.ScriptKeyDown(key);
        Frames(1);
        bool down = KeyBindings::DebugKeyDown(key);
        input.ScriptKeyUp(key);
        Frames(1);
        return down;
    };
    EXPECT_TRUE(pressed(Key::W));
    k.Rebind("Up", Key::W);
    EXPECT_FALSE(pressed(Key::W)) << "W steers now";
    k.SetCapturing(true);
    // S is bound to nothing, so only the capture can hold this back.
    EXPECT_FALSE(pressed(Key::S));
    k.SetCapturing(false);
    // Capturing outlasts the switch-off until the next frame; otherwise the key press that ended
    // the capture could also set off a shortcut.
    EXPECT_TRUE(k.capturing()) << "in the frame the key was taken";
    Frames(1);
    EXPECT_TRUE(pressed(Key::S));
}

TEST_F(KeyBindingsTest, DisplayChoicesAreStoredAndHandedToTheWindow) {
    auto& display = world.GetSystem<engine::DisplaySettings>();
    EXPECT_FALSE(display.fullscreen());
    EXPECT_TRUE(display.vsync()) << "vsync is on when nothing is stored";
    std::vector<std::string> applied;
    // These callbacks take the place of the window and record what they are handed, in order.
    display.applyFullscreen = [&](bool on) { applied.push_back(on ? "full" : "window"); };
    display.applyVsync = [&](bool on) { applied.push_back(on ? "vsync" : "novsync"); };
    display.SetFullscreen(true);
    display.SetVsync(false);
    display.NoteFullscreen(false);  // F11 in the window: stored, not handed back
    EXPECT_EQ(applied, (std::vector<std::string>{"full", "novsync"}));
    // SetFullscreen(true) came first, but the window's later report of false has the last word in
    // the store.
    EXPECT_EQ(prefs().GetInt(engine::DisplaySettings::kFullscreenKey), 0);
    EXPECT_EQ(prefs().GetInt(engine::DisplaySettings::kVsyncKey), 0);

    // Saved by hand because the fixture's world is still alive, and the next world reads the
    // folder before this one is destroyed.
    ASSERT_TRUE(prefs().Save());
    test::OwnedWorld next;  // the same profile folder
    // Changed before the display settings are first used in this world, so they start from it.
    // Vsync is left as saved, which shows that the stored 0 beats the default of on.
    next.GetSystem<engine::PrefsStore>().SetInt(engine::DisplaySettings::kFullscreenKey, 1);
    EXPECT_TRUE(next.GetSystem<engine::DisplaySettings>().fullscreen());
    EXPECT_FALSE(next.GetSystem<engine::DisplaySettings>().vsync());
}

}  // namespace
