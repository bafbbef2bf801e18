/*
 * Shows the outcome of a level on the fail and win panels and starts the next load from their
 * buttons. Each Appear runs the base fade first, then plays its sound, bounces the title and fills
 * in the texts. Each button fades its panel out and asks for a scene load; the flag is false after
 * a fail and true after a win.
 */
#include <string>

#include "engine/platform/Prefs.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "framework/managers/RewardLedger.h"
#include "menus/FailPanel.h"
#include "menus/WinPanel.h"
#include "services/Feedback.h"

using Tandrix::Managers::Events::EventRunner;

namespace {
// The result's title lands with a bounce, on real time like the panel's fade.
void PopIn(engine::Transform* title) {
    if (!title) return;
    // Completes a bounce still running from an earlier showing; the scale is then set to one, so
    // repeated punches start from the same size and cannot add up.
    engine::Tween::Kill(*title, true);
    title->SetLocalScale(engine::Vector3::one());
    engine::Tween::PunchScale(*title, engine::Vector3(0.35f, 0.35f, 0.35f), 0.6f, 5, 0.8f).SetUpdate(true);
}
}  // namespace

void FailPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("levelText", levelText);
    v.Field("restartButton", restartButton);
    v.Field("title", title);
}

void FailPanel::Awake() {
    // The button is optional. The listener holds a reference and checks it on each click, so a
    // click after the panel is gone does nothing.
    if (engine::Button* b = restartButton.get()) b->onClick.AddListener([self = engine::Ref<FailPanel>(this)] {
            if (FailPanel* p = self.get()) p->HandleRestartButton();
        });
}

void FailPanel::Appear(EventArgs* eventArgs) {
    PanelManager::Appear(eventArgs);
    Feedback::Sound(Tandrix::Managers::AudioID::Lose);
    PopIn(title.get());
    // The stored level counts from 0: a stored 4 reads "Level 5", and no stored value reads "Level
    // 1".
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
    v.Field("title", title);
    v.Field("rewardText", rewardText);
}

void WinPanel::Awake() {
    if (engine::Button* b = nextLevelButton.get()) b->onClick.AddListener([self = engine::Ref<WinPanel>(this)] {
            if (WinPanel* p = self.get()) p->HandleNextLevel();
        });
}

void WinPanel::Appear(EventArgs* eventArgs) {
    PanelManager::Appear(eventArgs);
    Feedback::Sound(Tandrix::Managers::AudioID::Win);
    PopIn(title.get());
    // Here the stored number is shown as it is, without the 1 that FailPanel adds: a stored 4
    // reads "Level 4".
    levelText->text = "Level " + std::to_string(engine::Prefs::GetInt("Level", 0));
    if (rewardText) {
        // The coins of the win, already on their way to the counter.
        auto* root = Tandrix::Managers::MainManager::Existing();
        auto* ledger = root ? root->CurrencyDropManager().As<Tandrix::Managers::RewardLedger>() : nullptr;
        const int32_t reward = ledger ? ledger->lastReward() : 0;
        // A reward of 25 reads "+25". Zero, a missing root manager or a drop manager that is no
        // RewardLedger leaves the text empty.
        rewardText->text = reward > 0 ? "+" + std::to_string(reward) : "";
    }
}

void WinPanel::HandleNextLevel() {
    Disappear();
    EventRunner::LoadSceneStart(true);
}
