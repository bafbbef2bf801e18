#include <string>

#include "engine/platform/Prefs.h"
#include "framework/events/EventRunner.h"
#include "menus/FailPanel.h"
#include "menus/WinPanel.h"
#include "services/Feedback.h"

using Tandrix::Managers::Events::EventRunner;

void FailPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("levelText", levelText);
    v.Field("restartButton", restartButton);
}

void FailPanel::Awake() {
    if (engine::Button* b = restartButton.get()) b->onClick.AddListener([self = engine::Ref<FailPanel>(this)] {
            if (FailPanel* p = self.get()) p->HandleRestartButton();
        });
}

void FailPanel::Appear(EventArgs* eventArgs) {
    PanelManager::Appear(eventArgs);
    Feedback::Sound(Tandrix::Managers::AudioID::Lose);
    levelText->text = "Level " + std::to_string(engine::Prefs::GetInt("Level", 0) + 1);
}

void FailPanel::HandleRestartButton() {
    Disappear();
    EventRunner::LoadSceneStart(false);
}

void WinPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("levelText", levelText);
    v.Field("nextLevelButton", nextLevelButton);
}

void WinPanel::Awake() {
    if (engine::Button* b = nextLevelButton.get()) b->onClick.AddListener([self = engine::Ref<WinPanel>(this)] {
            if (WinPanel* p = self.get()) p->HandleNextLevel();
        });
}

void WinPanel::Appear(EventArgs* eventArgs) {
    PanelManager::Appear(eventArgs);
    Feedback::Sound(Tandrix::Managers::AudioID::Win);
    levelText->text = "Level " + std::to_string(engine::Prefs::GetInt("Level", 0));
}

void WinPanel::HandleNextLevel() {
    Disappear();
    EventRunner::LoadSceneStart(true);
}
