#pragma once
// Menus on a gamepad: Start (or Back) opens and closes the settings, B goes back a page, the
// D-pad or a flick of the left stick moves a highlight between the open panel's controls and A
// presses the highlighted one. Open panels, topmost first: the load error panel, the controls
// page, the settings, the result panels. Nothing happens without a pad; the highlight goes when no panel is
// open.

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"

namespace engine {
class SceneObject;
}
class PanelManager;
class ControlsPanel;
class SettingsPanel;
class MenuManager;

namespace engine {
class World;
}

namespace app {

class MenuPad : public engine::Subsystem {
public:
    explicit MenuPad(engine::World& world) : world_(world) {}
    // After the UI's own input (the focus works on this frame's layout).
    int Order() const override { return 200; }
    void OnInput() override;

    // The panel whose controls the pad moves through now, or nullptr.
    engine::SceneObject* OpenMenu();

private:
    engine::Vector2 NavigationEdge(const engine::InputState& input);
    // Found once (and again after a reload), not searched for every frame.
    ControlsPanel* Controls();
    SettingsPanel* Settings();
    MenuManager* Menus();

    engine::World& world_;
    engine::SceneObject* lastMenu_ = nullptr;
    bool stickHeld_ = false;
    engine::Ref<ControlsPanel> controls_;
    engine::Ref<SettingsPanel> settings_;
    engine::Ref<MenuManager> menus_;
    engine::Ref<engine::SceneObject> loadError_;
};

// Whether the panel is shown (active and mostly faded in).
bool PanelShown(PanelManager* panel);

}  // namespace app
