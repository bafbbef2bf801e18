/*
 * Instantiates the real manager UI template on the menus fixture, brings up settings, menu and
 * input by hand, and then walks one round over the event bus: start, success, reload. After each
 * event it checks which panels are active. Success and reload play out over time, so the world
 * must run between those events and their checks.
 */
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "engine/content/Content.h"
#include "engine/content/Instantiate.h"
#include "framework/events/EventRunner.h"
#include "menus/GamePanel.h"
#include "menus/LoadingPanel.h"
#include "menus/MenuManager.h"
#include "app/Registration.h"
#include "menus/TutorialPanel.h"
#include "services/input/InputManager.h"
#include "services/input/InputTypes.h"
#include "services/input/Joystick.h"

using namespace menutest;
using Tandrix::Managers::Events::EventRunner;

// The shipped UI loads, starts and plays one reload with the menus' own rules.
TEST_F(MenusTest, ShippedManagerUIStartsAndRunsAReload) {
    app::RegisterAllTypes();  // the shipped UI holds economy and upgrade behaviours too
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::SceneObject* ui = engine::InstantiateTemplate("templates/ui/ManagerUI.template.json");
    ASSERT_NE(ui, nullptr);
    auto* menu = ui->GetComponent<MenuManager>();
    ASSERT_NE(menu, nullptr);
    auto* input = ui->GetComponentInChildren<InputManager>();
    ASSERT_NE(input, nullptr);
    // Chosen before the input manager initialises; the raycast check on the control image below is
    // made under this type.
    gameSettings->controllerType = ControllerType::Tap;
    Frames(1);
    settings->Initialize();
    menu->Initialize();
    input->Initialize();
    EXPECT_TRUE(menu->isInitialized);
    EXPECT_TRUE(menu->tutorialPanel->tutorialPanels[0]->activeSelf());
    EXPECT_TRUE(input->controlSystem->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_NE(menu->FlyingCurrencyParent(), nullptr);

    EventRunner::LevelStart();
    EXPECT_TRUE(menu->GetGamePanel()->onScreenJoystick->sceneObject().activeSelf());
    EventRunner::LevelSuccess();
    Seconds(0.5f);
    EXPECT_TRUE(menu->SuccessPanel()->sceneObject().activeSelf());
    EventRunner::LoadSceneStart(true);
    // The three phases add up to 1.3 s, so the wait leaves 0.2 s to spare; lengthening one of them
    // means lengthening this too.
    Seconds(1.5f);  // iris 0.5 s, then 0.5 s, then the 0.3 s fade
    EXPECT_FALSE(menu->SuccessPanel()->sceneObject().activeSelf());
    EXPECT_TRUE(menu->tutorialPanel->sceneObject().activeSelf());
}
