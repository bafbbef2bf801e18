#pragma once
// The controls and display page of the settings: fullscreen and vsync switches, and the keys of
// the player's actions, each shown on a row whose button, once clicked, takes the next key
// pressed. Escape cancels; a key another action has, or one the game keeps for itself, is
// refused with a word on the panel's message line. Opened from the settings panel, over it.

#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/PanelManager.h"
#include "menus/QXToggle.h"

class ControlsPanel;

// One action's row: the action's name, and a button showing its key.
class KeyBindingRow : public engine::Behaviour {
public:
    std::string action;  // a KeyBindings action name ("Up", "Pause", ...)
    engine::Ref<engine::Text> keyLabel;
    engine::Ref<engine::Button> button;
    engine::Ref<ControlsPanel> panel;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    // Shows the action's current key, or the prompt while the panel waits for a key.
    void Show(bool waiting);
};

class ControlsPanel : public PanelManager {
public:
    engine::Ref<QXToggle> fullscreenToggle;
    engine::Ref<QXToggle> vsyncToggle;
    std::vector<engine::Ref<KeyBindingRow>> rows;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> openButton;  // on the settings panel
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> resetButton;  // every key back to its default

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void Open();
    void Close();
    bool shown() const;
    void ResetKeys();

    // The next key pressed goes to this row's action.
    void Listen(KeyBindingRow& row);
    void StopListening();
    bool listening() const { return static_cast<bool>(listeningTo_); }
    // Hands a pressed key to the row waiting for one (the panel also polls the input itself);
    // returns what was said on the message line.
    std::string TakeKey(engine::Key key);

    // The game's own actions, beside the runtime's four steering ones.
    static constexpr const char* kPauseAction = "Pause";
    static constexpr const char* kRestartAction = "Restart";
    static void DefineGameKeys();

private:
    void Say(const std::string& text);
    void ShowAll();
    void SyncToggles();

    engine::Ref<KeyBindingRow> listeningTo_;
    bool listenedThisFrame_ = false;
};
