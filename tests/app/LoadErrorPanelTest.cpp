// The panel a window shows for a level that cannot be loaded: the message, and buttons that work.
#include <gtest/gtest.h>

#include "app/LoadErrorPanel.h"
#include "app/MenuPad.h"
#include "app/Registration.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Text.h"

namespace {

// Looks for the name of the scene object, not the words on the button, and includes inactive ones.
// Gives null if there is none.
engine::Button* ButtonNamed(engine::SceneObject& panel, const std::string& name) {
    for (engine::Button* b : panel.GetComponentsInChildren<engine::Button>(true))
        if (b->sceneObject().name == name) return b;
    return nullptr;
}

TEST(LoadErrorPanelTest, ShowsTheMessageAndItsButtonsTryAgainOrQuit) {
    app::RegisterAllTypes();
    engine::LogCapture log;
    test::OwnedWorld world;
    int retries = 0, quits = 0;
    const std::string message =
        "Content error in \"scenes/Level01.scene.json\": JSON syntax error: unexpected end of input";
    // No scene is loaded here: the panel appears when content has failed, so it has to work in an
    // empty world.
    app::LoadErrorPanel::Show(
        world, message, [&] { ++retries; }, [&] { ++quits; });
    world.RunFrames(2, 1.0f / 60.0f);
    engine::SceneObject* panel = app::LoadErrorPanel::Find(world);
    ASSERT_NE(panel, nullptr);
    std::string shown;
    // All texts are joined, so the checks do not depend on which element holds which part of the
    // message.
    for (engine::Text* t : panel->GetComponentsInChildren<engine::Text>(true)) shown += t->text + "\n";
    EXPECT_NE(shown.find("could not be loaded"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Level01.scene.json"), std::string::npos) << shown;

    // A real press and release on the buttons, through the UI's hit testing.
    auto tap = [&](const char* name) {
        engine::Button* b = ButtonNamed(*panel, name);
        // A fatal assertion in a lambda leaves only the lambda. The test goes on, and the count
        // after the tap then fails as well.
        ASSERT_NE(b, nullptr) << name;
        engine::Vector2 p = b->GetComponent<engine::RectTransform>()->screenRect().center();
        engine::ScriptedPointer(world).Tap(p.x, p.y);
        world.RunFrames(2, 1.0f / 60.0f);
    };
    // Quit comes first because it leaves the panel standing. Trying again removes the panel, and
    // the pointer to it must not be used after that.
    tap("Quit");
    EXPECT_EQ(quits, 1);
    EXPECT_NE(app::LoadErrorPanel::Find(world), nullptr) << "quitting is the caller's business";
    tap("TryAgain");
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(app::LoadErrorPanel::Find(world), nullptr) << "the panel goes when trying again";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST(LoadErrorPanelTest, AGamepadReachesItsButtons) {
    app::RegisterAllTypes();
    engine::LogCapture log;
    test::OwnedWorld world;
    world.GetSystem<app::MenuPad>();
    int retries = 0, quits = 0;
    app::LoadErrorPanel::Show(
        world, "Content error", [&] { ++retries; }, [&] { ++quits; });
    auto& input = world.GetSystem<engine::InputState>();
    input.ScriptGamepadConnected(true);
    world.RunFrames(20, 1.0f / 60.0f);
    auto& ui = world.GetSystem<engine::EventSystem>();
    ASSERT_NE(ui.focused(), nullptr) << "the panel's first button is highlighted";
    // The name is copied before the press, as the focused object may be gone with the panel
    // afterwards.
    const std::string first = ui.focused()->name;
    input.ScriptGamepadButtonDown(engine::GamepadButton::South);
    world.RunFrames(1, 1.0f / 60.0f);
    input.ScriptGamepadButtonUp(engine::GamepadButton::South);
    world.RunFrames(2, 1.0f / 60.0f);
    // The sum shows that exactly one callback ran, once; the next check shows that it was the one
    // belonging to the highlighted button.
    EXPECT_EQ(retries + quits, 1) << first;
    EXPECT_EQ(first == "TryAgain" ? retries : quits, 1) << first;
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
