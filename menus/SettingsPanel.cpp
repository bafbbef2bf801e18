/*
 * Connects the settings panel's buttons and toggles to the stored switches, the time scale and the
 * event bus. Awake hooks up the buttons, and Initialize copies the current switches into the
 * toggles and gives them their callbacks. A flipped toggle then goes through its On...Change
 * method to SettingsManager, which stores and applies it. Open and Exit mirror each other: fade,
 * animation, time scale, then the pause or resume event.
 */
#include "menus/SettingsPanel.h"

#include "framework/events/EventRunner.h"
#include "framework/utility/TimeManager.h"
#include "menus/MenuBus.h"
#include "menus/SettingsManager.h"

using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;

namespace {
SettingsManager& Settings() {
    SettingsManager* s = SettingsManager::Current();
    // The toggles mean nothing without a place to store them, so a missing manager stops here with
    // a named error instead of a null access later.
    if (!s) throw engine::MissingReference("SettingsPanel: the root manager has no SettingsManager");
    return *s;
}
}  // namespace

void SettingsPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("animator", animator);
    v.Field("soundToggle", soundToggle);
    v.Field("musicToggle", musicToggle);
    v.Field("vibToggle", vibToggle);
    v.Field("openButton", openButton);
    v.Field("exitButton", exitButton);
    v.Field("restartButton", restartButton);
    v.Field("privacyButton", privacyButton);
    v.Field("ratingButton", ratingButton);
}

void SettingsPanel::Bind(engine::Button* button, void (SettingsPanel::*action)()) {
    if (!button) return;
    // The member pointer lets one listener body serve all five buttons; the panel reference is
    // checked at each click, in case the panel is gone by then.
    button->onClick.AddListener([self = engine::Ref<SettingsPanel>(this), action] {
        if (SettingsPanel* p = self.get()) (p->*action)();
    });
}

void SettingsPanel::Awake() {
    Bind(openButton.get(), &SettingsPanel::Open);
    Bind(exitButton.get(), &SettingsPanel::Exit);
    Bind(restartButton.get(), &SettingsPanel::Restart);
    Bind(privacyButton.get(), &SettingsPanel::Privacy);
    Bind(ratingButton.get(), &SettingsPanel::Rating);
}

void SettingsPanel::Initialize() {
    // The base call finds the panel group and throws when there is none, before any toggle is
    // touched.
    PanelManager::Initialize();
    SettingsManager& settings = Settings();
    engine::Ref<SettingsPanel> self(this);
    // Setup only shows the value and does not call the callback, so loading the switches writes
    // nothing back to the preferences.
    soundToggle->Setup(settings.SoundFx(), [self](bool v) {
        if (SettingsPanel* p = self.get()) p->OnSoundChange(v);
    });
    musicToggle->Setup(settings.Music(), [self](bool v) {
        if (SettingsPanel* p = self.get()) p->OnMusicChange(v);
    });
    vibToggle->Setup(settings.VibOn(), [self](bool v) {
        if (SettingsPanel* p = self.get()) p->OnVibrationChange(v);
    });
}

void SettingsPanel::Open() {
    Appear(nullptr);
    if (engine::Animator* a = animator.get()) a->Play("Open", 0, 0.0f);
    Tandrix::Utility::TimeManager::SetTime(0.0f, kPauseEaseTime, engine::Ease::OutCirc);
    menus::Bus("SettingsPanel.Open").InvokeEvent(EventTypes::OnPause, nullptr);
}

void SettingsPanel::Exit() {
    Disappear();
    if (engine::Animator* a = animator.get()) a->Play("Close", 0, 0.0f);
    Tandrix::Utility::TimeManager::SetTime(1.0f, kPauseEaseTime, engine::Ease::OutCirc);
    menus::Bus("SettingsPanel.Exit").InvokeEvent(EventTypes::OnResume, nullptr);
}

void SettingsPanel::Restart() {
    menus::Bus("SettingsPanel.Restart").InvokeEvent(EventTypes::OnRestartClick, nullptr);
    EventRunner::LoadSceneStart(false);
    // Needed after the load request as well: Open eased the time scale to 0, and within this class
    // only Exit brings it back to 1 and sends OnResume.
    Exit();
}

void SettingsPanel::OnSoundChange(bool value) {
    Settings().SetSoundFx(value);
}

void SettingsPanel::OnMusicChange(bool value) {
    Settings().SetMusic(value);
}

void SettingsPanel::OnVibrationChange(bool value) {
    Settings().ChangeVib(value);
}
