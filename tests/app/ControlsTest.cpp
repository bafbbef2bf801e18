// The controls page of the shipped settings and the window's keys, on the real manager scene:
// remapping through the page (with the word shown when a key is refused), the stored form, and
// the Pause, Restart and Escape keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Game.h"
#include "app/MenuPad.h"
#include "app/Registration.h"
#include "arena/IngameManager.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Display.h"
#include "engine/platform/KeyBindings.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/ui/EventSystem.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "menus/ControlsPanel.h"
#include "menus/SettingsPanel.h"

namespace {

namespace fs = std::filesystem;
using engine::Key;

// Each test gets its own world over an empty profile folder, so bindings or switches stored by one
// test never reach the next. The panel pointers belong to the world and are valid only until
// TearDown resets it.
class ControlsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    // The process id keeps test processes that run side by side out of each other's folder. SetUp
    // deletes it too, in case an earlier run ended before its TearDown.
    fs::path dir = fs::temp_directory_path() / ("brick-controls-" + std::to_string(::getpid()));
    engine::LogCapture log;
    std::unique_ptr<test::OwnedWorld> world;
    ControlsPanel* controls = nullptr;
    SettingsPanel* settings = nullptr;

    // The order matters: the profile folder is set before the world exists, so stored settings are
    // looked for in the empty folder, and the types are registered before the scene that needs
    // them is loaded. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        fs::remove_all(dir);
        engine::Profile::SetFolder((dir / "profile").string());
        app::RegisterAllTypes();
        world = std::make_unique<test::OwnedWorld>();
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        // Loading spreads over frames, so this steps until the level's manager appears, for at
        // most 600 frames, which is 10 s of game time at 1/60 s.
        for (int i = 0; i < 600 && !world->FindObjectOfType<IngameManager>(); ++i) world->Step(kFrame);
        ASSERT_NE(world->FindObjectOfType<IngameManager>(), nullptr) << "the first level is ready";
        // Both panels are still closed at this point, so the search is told to include inactive
        // objects.
        controls = world->FindObjectOfType<ControlsPanel>(true);
        settings = world->FindObjectOfType<SettingsPanel>(true);
        ASSERT_NE(controls, nullptr);
        ASSERT_NE(settings, nullptr);
    }
    // The world goes first and the folder last: anything written while quitting still lands in the
    // temporary profile and is deleted with it.
    void TearDown() override {
        world->Quit();
        world.reset();
        engine::Profile::ClearFolder();
        fs::remove_all(dir);
    }
    void Frames(int n) { world->RunFrames(n, kFrame); }
    // One press reaches the game on two paths, the polled input state and the window's key
    // handler. The key stays down for one whole frame and a second frame follows the release, so a
    // press takes two frames.
    void Press(Key k) {
        auto& input = world->GetSystem<engine::InputState>();
        input.ScriptKeyDown(k);
        app::OnWindowKeyDown(k);  // what the window does with the same press
        Frames(1);
        input.ScriptKeyUp(k);
        Frames(1);
    }
    // The action must match a row exactly, as an unknown one gives null. The row still belongs to
    // the panel.
    KeyBindingRow* Row(const std::string& action) {
        for (auto& r : controls->rows)
            if (r->action == action) return r.get();
        return nullptr;
    }
    std::string Message() { return controls->message->text; }
};

TEST_F(ControlsTest, ThePageShowsEveryActionAndRemapsWithTheNextKey) {
    settings->Open();
    Frames(30);  // the settings panel takes clicks once it has faded in
    controls->openButton->Click();
    Frames(30);
    ASSERT_TRUE(controls->shown());
    ASSERT_EQ(controls->rows.size(), 6u);
    EXPECT_EQ(Row("Up")->keyLabel->text, "Up");
    EXPECT_EQ(Row("Pause")->keyLabel->text, "P");

    Row("Up")->button->Click();
    // No frame has run since the click, so the click itself must put the row into its waiting
    // state.
    EXPECT_EQ(Row("Up")->keyLabel->text, "Press a key");
    Frames(1);
    Press(Key::W);
    EXPECT_EQ(Row("Up")->keyLabel->text, "W");
    EXPECT_EQ(Message(), "Up: W");
    EXPECT_EQ(world->GetSystem<engine::KeyBindings>().KeyFor("Up"), Key::W);
    // Only the changed action is stored: the page has six rows, but the text holds just the one
    // for Up.
    EXPECT_EQ(world->GetSystem<engine::PrefsStore>().GetString(engine::KeyBindings::kPrefsKey),
              R"({"Up":"W"})");
    // W is chosen on purpose: with the debug overlay option on, the same key wins the level, as
    // LevelFlowTest uses it.
    EXPECT_FALSE(world->FindObjectOfType<IngameManager>()->done) << "W steers now; it did not win the level";
}

TEST_F(ControlsTest, ATakenKeyIsRefusedWithAWordOnThePage) {
    settings->Open();
    // Both panels are opened by call and not through the button, so a single wait covers the two.
    controls->Open();
    Frames(30);
    Row("Down")->button->Click();
    Frames(1);
    Press(Key::R);
    EXPECT_EQ(Message(), "R is already used for Restart");
    // This is the name of the old key, the down arrow, which happens to read the same as the
    // action.
    EXPECT_EQ(Row("Down")->keyLabel->text, "Down");
    EXPECT_TRUE(settings->sceneObject().activeInHierarchy()) << "the refused key did nothing else";

    Row("Down")->button->Click();
    Frames(1);
    // Escape has two meanings. While a row waits for a key it only ends the wait; with no row
    // waiting, as further down, it leaves the page.
    Press(Key::Escape);
    EXPECT_EQ(Message(), "Cancelled");
    EXPECT_TRUE(controls->shown()) << "Escape only cancelled the wait";

    Row("Down")->button->Click();
    Frames(1);
    // F11 is the window's own fullscreen key, so it is refused although no action uses it.
    Press(Key::F11);
    EXPECT_NE(Message().find("kept by the game"), std::string::npos) << Message();
    // After a taken key, a cancelled wait and a reserved key, the binding must still be the
    // default one.
    EXPECT_EQ(world->GetSystem<engine::KeyBindings>().KeyFor("Down"), Key::DownArrow);

    // The refusal of F11 has already ended the wait, so this Escape acts on the page itself.
    Press(Key::Escape);
    Frames(30);
    EXPECT_FALSE(controls->shown()) << "Escape goes back from the page";
    EXPECT_TRUE(settings->sceneObject().activeInHierarchy()) << "to the settings";
}

TEST_F(ControlsTest, PauseAndRestartKeysFollowTheirBindings) {
    auto& keys = world->GetSystem<engine::KeyBindings>();
    // The binding is changed directly, without the page, to show that the key handling reads the
    // current binding at each press.
    ASSERT_EQ(keys.Rebind(ControlsPanel::kPauseAction, Key::Tab).outcome,
              engine::KeyBindings::Outcome::Bound);
    Press(Key::P);
    Frames(30);
    EXPECT_FALSE(settings->sceneObject().activeInHierarchy()) << "P is no longer the pause key";
    Press(Key::Tab);
    Frames(30);
    EXPECT_TRUE(settings->sceneObject().activeInHierarchy());
    // The time scale is compared with bounds near 0 and 1 rather than with the exact values.
    EXPECT_LT(world->time().timeScale, 0.01f) << "paused";
    Press(Key::Tab);
    Frames(30);
    EXPECT_GT(world->time().timeScale, 0.99f);

    std::vector<Tandrix::Managers::Events::EventTypes> raised;
    // The hook is static and holds a reference to the local list, so it has to be emptied before
    // the list goes out of scope.
    Tandrix::Managers::Events::EventManager::SetTraceHook(
        [&](Tandrix::Managers::Events::EventTypes t, const Tandrix::Managers::Events::EventArgs*) {
            raised.push_back(t);
        });
    // Press runs two frames, and both the click event and the start of the scene load must be
    // raised within them.
    Press(Key::R);
    Tandrix::Managers::Events::EventManager::SetTraceHook({});
    using Tandrix::Managers::Events::EventTypes;
    EXPECT_NE(std::find(raised.begin(), raised.end(), EventTypes::OnRestartClick), raised.end());
    EXPECT_NE(std::find(raised.begin(), raised.end(), EventTypes::LoadSceneStart), raised.end());

    // Once the level is won the Restart key leaves it to the result panel.
    Frames(120);
    // The restart loads the level anew, so the manager is looked up again and not kept from
    // before. The loop ends at once if it is already there.
    for (int i = 0; i < 600 && !world->FindObjectOfType<IngameManager>(); ++i) Frames(1);
    Tandrix::Managers::Events::EventRunner::LevelSuccess();
    Frames(2);
    // Without this the OnRestartClick of the first press would still be in the list and fail the
    // last check.
    raised.clear();
    Tandrix::Managers::Events::EventManager::SetTraceHook(
        [&](Tandrix::Managers::Events::EventTypes t, const Tandrix::Managers::Events::EventArgs*) {
            raised.push_back(t);
        });
    Press(Key::R);
    Tandrix::Managers::Events::EventManager::SetTraceHook({});
    EXPECT_EQ(std::find(raised.begin(), raised.end(), EventTypes::OnRestartClick), raised.end());
}

TEST_F(ControlsTest, TheDisplaySwitchesReachTheDisplaySettings) {
    auto& display = world->GetSystem<engine::DisplaySettings>();
    bool applied = false;
    // A recording function stands where a real window would switch modes. It refers to a local
    // variable, so it is emptied again at the end, while the display settings live on until
    // TearDown.
    display.applyFullscreen = [&](bool on) { applied = on; };
    controls->Open();
    Frames(30);
    ASSERT_FALSE(controls->fullscreenToggle->value);
    controls->fullscreenToggle->onValueChanged(true);
    EXPECT_TRUE(applied);
    EXPECT_TRUE(display.fullscreen());
    display.NoteFullscreen(false);  // F11 in the window
    // The page picks up a change made elsewhere on its next frame, not inside the call.
    Frames(1);
    EXPECT_FALSE(controls->fullscreenToggle->value) << "the switch follows F11";
    controls->vsyncToggle->onValueChanged(false);
    EXPECT_EQ(world->GetSystem<engine::PrefsStore>().GetInt(engine::DisplaySettings::kVsyncKey), 0);
    display.applyFullscreen = {};
}

TEST_F(ControlsTest, AGamepadOpensMovesThroughAndPressesTheMenus) {
    // The result is not used: the call is there to bring the pad's menu handling into the world.
    world->GetSystem<app::MenuPad>();
    auto& input = world->GetSystem<engine::InputState>();
    auto& ui = world->GetSystem<engine::EventSystem>();
    input.ScriptGamepadConnected(true);
    auto pad = [&](engine::GamepadButton b) {
        input.ScriptGamepadButtonDown(b);
        Frames(1);
        input.ScriptGamepadButtonUp(b);
        Frames(1);
    };
    // A placeholder for no focus avoids a null access and keeps a failed comparison readable.
    auto focusedName = [&] { return ui.focused() ? ui.focused()->name : std::string("(none)"); };
    Frames(1);
    EXPECT_EQ(ui.focused(), nullptr) << "no highlight while playing";

    pad(engine::GamepadButton::Start);
    Frames(30);
    ASSERT_TRUE(settings->sceneObject().activeInHierarchy());
    EXPECT_EQ(focusedName(), "SoundToggle") << "the first control, top left";
    ASSERT_NE(ui.focusRing(), nullptr);
    EXPECT_TRUE(ui.focusRing()->activeInHierarchy());
    // The ring is a child of the focused control, so it follows that control's place on the
    // screen.
    EXPECT_EQ(ui.focusRing()->transform().parent(), &ui.focused()->transform());

    pad(engine::GamepadButton::DPadDown);
    EXPECT_EQ(focusedName(), "MusicToggle");
    pad(engine::GamepadButton::DPadDown);
    pad(engine::GamepadButton::DPadDown);
    EXPECT_EQ(focusedName(), "ControlsButton");
    pad(engine::GamepadButton::DPadDown);
    // Two buttons lie below, and either may be nearest. What counts is that going up from it leads
    // back to the same control.
    const std::string bottom = focusedName();
    EXPECT_TRUE(bottom == "RestartButton" || bottom == "ExitButton") << bottom;
    pad(engine::GamepadButton::DPadUp);
    EXPECT_EQ(focusedName(), "ControlsButton");

    // A fresh profile has no stored value, so both reads use the default 1. The test compares
    // before with after and does not rely on the starting state.
    const bool musicBefore = world->GetSystem<engine::PrefsStore>().GetInt("MusicState", 1) == 1;
    pad(engine::GamepadButton::DPadUp);
    pad(engine::GamepadButton::DPadUp);
    ASSERT_EQ(focusedName(), "MusicToggle");
    pad(engine::GamepadButton::South);
    EXPECT_NE(world->GetSystem<engine::PrefsStore>().GetInt("MusicState", 1) == 1, musicBefore)
        << "A flipped it";

    pad(engine::GamepadButton::DPadDown);
    pad(engine::GamepadButton::DPadDown);
    ASSERT_EQ(focusedName(), "ControlsButton");
    pad(engine::GamepadButton::South);
    Frames(30);
    ASSERT_TRUE(controls->shown());
    EXPECT_EQ(focusedName(), "FullscreenToggle")
        << "the page's own first control; the settings under it are out";

    // East goes back one step at a time: the first press closes the page, the second closes the
    // settings under it.
    pad(engine::GamepadButton::East);
    Frames(30);
    EXPECT_FALSE(controls->shown());
    EXPECT_TRUE(settings->sceneObject().activeInHierarchy());
    pad(engine::GamepadButton::East);
    Frames(30);
    EXPECT_FALSE(settings->sceneObject().activeInHierarchy());
    EXPECT_EQ(ui.focused(), nullptr);
    // The ring's own flag is checked, as being merely hidden by an inactive parent would not be
    // enough.
    EXPECT_FALSE(ui.focusRing()->activeSelf()) << "the highlight goes with the menu";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
