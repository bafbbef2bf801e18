#include "app/MenuPad.h"

#include <cmath>

#include "app/Game.h"
#include "app/LoadErrorPanel.h"
#include "engine/core/Find.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/ui/EventSystem.h"
#include "menus/ControlsPanel.h"
#include "menus/GamePanel.h"
#include "menus/MenuManager.h"
#include "menus/SettingsPanel.h"

namespace app {

using engine::GamepadButton;

bool PanelShown(PanelManager* panel) {
    if (!panel || !panel->sceneObject().activeInHierarchy()) return false;
    auto* group = panel->canvasGroup.get();
    return group && group->alpha > 0.5f;
}

template <class T>
T* Found(engine::World& world, engine::Ref<T>& cache) {
    if (!cache) cache = engine::Ref<T>(engine::FindObjectOfType<T>(world, true));
    return cache.get();
}

ControlsPanel* MenuPad::Controls() {
    return Found(world_, controls_);
}
SettingsPanel* MenuPad::Settings() {
    return Found(world_, settings_);
}
MenuManager* MenuPad::Menus() {
    return Found(world_, menus_);
}

engine::SceneObject* MenuPad::OpenMenu() {
    if (engine::SceneObject* e = loadError_.get(); e && e->activeInHierarchy()) return e;
    auto* controls = Controls();
    if (PanelShown(controls)) return &controls->sceneObject();
    auto* settings = Settings();
    if (PanelShown(settings)) return &settings->sceneObject();
    if (auto* menus = Menus()) {
        if (PanelShown(menus->SuccessPanel())) return &menus->SuccessPanel()->sceneObject();
        if (PanelShown(menus->FailPanel())) return &menus->FailPanel()->sceneObject();
    }
    return nullptr;
}

// One step per press of the D-pad, or per flick of the stick past half its travel.
engine::Vector2 MenuPad::NavigationEdge(const engine::InputState& input) {
    if (input.GetGamepadButtonDown(GamepadButton::DPadUp)) return {0, 1};
    if (input.GetGamepadButtonDown(GamepadButton::DPadDown)) return {0, -1};
    if (input.GetGamepadButtonDown(GamepadButton::DPadLeft)) return {-1, 0};
    if (input.GetGamepadButtonDown(GamepadButton::DPadRight)) return {1, 0};
    engine::Vector2 stick = input.gamepadLeftStick();
    const bool held = stick.magnitude() > 0.5f;
    const bool flick = held && !stickHeld_;
    stickHeld_ = held;
    if (!flick) return {};
    if (std::abs(stick.x) > std::abs(stick.y)) return {stick.x > 0 ? 1.0f : -1.0f, 0};
    return {0, stick.y > 0 ? 1.0f : -1.0f};
}

void MenuPad::OnInput() {
    const engine::InputState& input = engine::GetSystem<engine::InputState>(world_);
    engine::EventSystem& ui = engine::GetSystem<engine::EventSystem>(world_);
    if (!input.gamepadConnected()) {
        if (lastMenu_) ui.ClearFocus();
        lastMenu_ = nullptr;
        return;
    }
    // Start and Back pause like the keyboard's Escape; B is "back" inside the menus.
    if (input.GetGamepadButtonDown(GamepadButton::Start) || input.GetGamepadButtonDown(GamepadButton::Back)) {
        OnWindowKeyDown(engine::Key::Escape);
    } else if (input.GetGamepadButtonDown(GamepadButton::East)) {
        auto* controls = Controls();
        auto* settings = Settings();
        if (PanelShown(controls))
            controls->Close();
        else if (PanelShown(settings))
            settings->Exit();
    }

    // The load error panel is made in code when a level fails; looked for a few times a second
    // rather than every frame.
    if (!loadError_ && engine::TimeOf(world_).frameCount % 15 == 0)
        loadError_ = engine::Ref<engine::SceneObject>(LoadErrorPanel::Find(world_));

    engine::SceneObject* menu = OpenMenu();
    if (menu != lastMenu_) {
        // A panel came up (or went): the highlight starts on its first control.
        ui.ClearFocus();
        lastMenu_ = menu;
        stickHeld_ = true;  // a stick still held from steering is not a flick
        if (menu) ui.MoveFocus(menu, {});
    }
    if (!menu) return;
    if (!ui.focused()) ui.MoveFocus(menu, {});
    engine::Vector2 step = NavigationEdge(input);
    if (step.x != 0 || step.y != 0) ui.MoveFocus(menu, step);
    if (input.GetGamepadButtonDown(GamepadButton::South)) ui.SubmitFocus(menu);
}

}  // namespace app
