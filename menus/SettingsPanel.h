#pragma once
// The settings panel: opening it pauses the game (the time scale eases to 0 on real time),
// closing it resumes; it holds the three switches and a restart of the current level.

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "menus/PanelManager.h"
#include "menus/QXToggle.h"

class SettingsPanel : public PanelManager {
public:
    engine::Ref<engine::Animator> animator;  // states "Open" and "Close"
    engine::Ref<QXToggle> soundToggle;
    engine::Ref<QXToggle> musicToggle;
    engine::Ref<QXToggle> vibToggle;
    // Button bindings (optional).
    engine::Ref<engine::Button> openButton;  // the in-game settings button
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::Button> privacyButton;
    engine::Ref<engine::Button> ratingButton;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

    // Shows the stored switches on the toggles.
    void Initialize() override;
    void Open();
    void Exit();
    void Restart();
    // No action in this game.
    void Privacy() {}
    void Rating() {}

    void OnSoundChange(bool value);
    void OnMusicChange(bool value);
    void OnVibrationChange(bool value);

    static constexpr float kPauseEaseTime = 0.3f;

private:
    void Bind(engine::Button* button, void (SettingsPanel::*action)());
};
