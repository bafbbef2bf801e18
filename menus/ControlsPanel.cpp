/*
 * Lets the player rebind keys and switch fullscreen and vsync. A click on a row passes it to
 * Listen, which remembers it in listeningTo_ and turns key capturing on. A later Update finds the
 * pressed key and gives it to TakeKey, which asks KeyBindings for the change and ends the wait
 * through StopListening. Opening, closing and resetting also go through StopListening, so
 * capturing does not outlast the wait.
 */
#include "menus/ControlsPanel.h"

#include "engine/platform/Display.h"
#include "engine/platform/KeyBindings.h"

using engine::Key;
using engine::KeyBindings;

void KeyBindingRow::Reflect(engine::FieldVisitor& v) {
    v.Field("action", action);
    v.Field("keyLabel", keyLabel);
    v.Field("button", button);
    v.Field("panel", panel);
}

void KeyBindingRow::Awake() {
    if (engine::Button* b = button.get())
        b->onClick.AddListener([self = engine::Ref<KeyBindingRow>(this)] {
            // The row is looked up again at each click, and a click does nothing when the lookup
            // gives null.
            KeyBindingRow* row = self.get();
            if (row && row->panel) row->panel->Listen(*row);
        });
    Show(false);
}

void KeyBindingRow::Show(bool waiting) {
    if (engine::Text* t = keyLabel.get())
        t->text = waiting ? "Press a key" : engine::KeyLabel(KeyBindings::Get().KeyFor(action));
}

void ControlsPanel::DefineGameKeys() {
    KeyBindings& keys = KeyBindings::Get();
    keys.Define(kPauseAction, Key::P);
    keys.Define(kRestartAction, Key::R);
}

void ControlsPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("fullscreenToggle", fullscreenToggle);
    v.Field("vsyncToggle", vsyncToggle);
    v.Field("rows", rows);
    v.Field("message", message);
    v.Field("openButton", openButton);
    v.Field("backButton", backButton);
    v.Field("resetButton", resetButton);
}

void ControlsPanel::Awake() {
    DefineGameKeys();
    // Shared by the three buttons: an unassigned button is skipped, and the panel is looked up at
    // click time before the member function is called on it.
    auto bind = [self = engine::Ref<ControlsPanel>(this)](engine::Button* b,
                                                          void (ControlsPanel::*action)()) {
        if (b)
            b->onClick.AddListener([self, action] {
                if (ControlsPanel* p = self.get()) (p->*action)();
            });
    };
    bind(openButton.get(), &ControlsPanel::Open);
    bind(backButton.get(), &ControlsPanel::Close);
    bind(resetButton.get(), &ControlsPanel::ResetKeys);
    engine::DisplaySettings& display = engine::DisplaySettings::Get();
    if (QXToggle* t = fullscreenToggle.get())
        t->Setup(display.fullscreen(), [](bool on) { engine::DisplaySettings::Get().SetFullscreen(on); });
    if (QXToggle* t = vsyncToggle.get())
        t->Setup(display.vsync(), [](bool on) { engine::DisplaySettings::Get().SetVsync(on); });
    // Authored active (and transparent) so that this runs at start-up and the settings panel's
    // button works; hidden until opened.
    sceneObject().SetActive(false);
}

bool ControlsPanel::shown() const {
    auto* group = canvasGroup.get();
    // Being active is not enough, because the panel can be active and transparent; an alpha of
    // exactly 0.5 still counts as hidden.
    return sceneObject().activeInHierarchy() && group && group->alpha > 0.5f;
}

void ControlsPanel::Open() {
    // Ends a wait left from before, then refreshes the message, key labels and fullscreen switch,
    // so the panel appears with current values.
    StopListening();
    Say("");
    ShowAll();
    SyncToggles();
    Appear(nullptr);
}

void ControlsPanel::Close() {
    StopListening();
    Disappear();
}

void ControlsPanel::ResetKeys() {
    StopListening();
    KeyBindings::Get().ResetToDefaults();
    ShowAll();
    Say("Every key is back to its default");
}

void ControlsPanel::Listen(KeyBindingRow& row) {
    // Must come before the assignment, since it clears listeningTo_. When another row was waiting,
    // that row gets its key label back first.
    StopListening();
    listeningTo_ = engine::Ref<KeyBindingRow>(&row);
    KeyBindings::Get().SetCapturing(true);
    // The click that started listening may come with a key press of the same frame.
    listenedThisFrame_ = true;
    row.Show(true);
    Say("Press a key for " + row.action + " (Esc cancels)");
}

void ControlsPanel::StopListening() {
    if (KeyBindingRow* row = listeningTo_.get()) row->Show(false);
    // Capturing is switched off only when a row was set, so calling this with no wait in progress
    // changes nothing.
    if (listeningTo_) KeyBindings::Get().SetCapturing(false);
    listeningTo_ = engine::Ref<KeyBindingRow>();
}

std::string ControlsPanel::TakeKey(Key key) {
    KeyBindingRow* row = listeningTo_.get();
    // Key::None leaves a waiting row waiting; the empty result means that no key was taken.
    if (!row || key == Key::None) return {};
    std::string said;
    if (key == Key::Escape) {
        said = "Cancelled";
    } else {
        auto result = KeyBindings::Get().Rebind(row->action, key);
        const std::string name = engine::KeyLabel(key);
        // Every outcome ends the wait, refusals included, so after a conflict the player has to
        // click the row again. With Pause on P, pressing P for Restart reports the conflict and
        // names Pause.
        switch (result.outcome) {
            case KeyBindings::Outcome::Bound:
            case KeyBindings::Outcome::Unchanged:
                said = row->action + ": " + name;
                break;
            case KeyBindings::Outcome::Conflict:
                said = name + " is already used for " + result.otherAction;
                break;
            case KeyBindings::Outcome::Reserved:
                said = name + " is kept by the game; pick another key";
                break;
            case KeyBindings::Outcome::UnknownAction:
                said = "No action named " + row->action;
                break;
        }
    }
    // Comes after Rebind because it redraws the row, which then reads the key now in force.
    StopListening();
    Say(said);
    return said;
}

void ControlsPanel::Update() {
    SyncToggles();
    if (!listeningTo_) return;
    if (listenedThisFrame_) {
        listenedThisFrame_ = false;
        return;
    }
    const engine::InputState& input = engine::Input::State();
    if (!input.anyKeyDown()) return;
    // Takes the first pressed key in enumeration order and stops, so of two keys pressed in the
    // same frame the one with the lower value wins.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
        if (input.GetKeyDown(static_cast<Key>(k))) {
            TakeKey(static_cast<Key>(k));
            return;
        }
}

void ControlsPanel::Say(const std::string& text) {
    if (engine::Text* t = message.get()) t->text = text;
}

void ControlsPanel::ShowAll() {
    // The comparison keeps the prompt on a row that is still waiting; the others show their keys.
    for (auto& r : rows)
        if (KeyBindingRow* row = r.get()) row->Show(row == listeningTo_.get());
}

// F11 and Alt+Enter switch fullscreen behind the panel's back.
void ControlsPanel::SyncToggles() {
    QXToggle* t = fullscreenToggle.get();
    if (!t) return;
    bool on = engine::DisplaySettings::Get().fullscreen();
    // Runs only on a difference, and hands the toggle its own callback back so that later clicks
    // still reach the display settings.
    if (t->value != on) t->Setup(on, t->onValueChanged);
}
