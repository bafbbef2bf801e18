#pragma once
// The screen overlay's conductor, in the manager scene: turns the level events of the bus into
// panel changes. The first result of a level wins; only the next LevelStart clears it.

#include "economy/CurrencyCounterHost.h"
#include "engine/core/Behaviour.h"
#include "framework/managers/ManagedService.h"
#include "menus/PanelManager.h"

class GamePanel;
class TutorialPanel;
class LoadingPanel;
class SettingsPanel;

class MenuManager : public engine::Behaviour,
                    public Tandrix::Managers::ManagedService,
                    public CurrencyCounterHost {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;

    engine::Ref<GamePanel> gamePanel;
    engine::Ref<TutorialPanel> tutorialPanel;
    engine::Ref<LoadingPanel> loadingPanel;
    engine::Ref<SettingsPanel> settingsPanel;
    engine::Ref<PanelManager> failPanel;     // a FailPanel
    engine::Ref<PanelManager> successPanel;  // a WinPanel
    // Optional: where flying currency icons travel (see FlyingCurrencyParent).
    engine::Ref<engine::Transform> flyingCurrencyParent;
    bool youWin = false;
    bool gameOver = false;
    bool isInitialized = false;

    void Reflect(engine::FieldVisitor& v) override;

    GamePanel* GetGamePanel() const { return gamePanel.get(); }
    PanelManager* FailPanel() const { return failPanel.get(); }
    PanelManager* SuccessPanel() const { return successPanel.get(); }

    // Called by the root manager; a second call does nothing.
    void Initialize() override;

    // Bus handlers.
    void LevelStart(EventArgs* args);
    void LevelFail(EventArgs* args);
    void LevelSuccess(EventArgs* args);
    void LevelFinish(EventArgs* args);
    void LevelRestart(EventArgs* args);
    void LoadingStart(EventArgs* args);
    void LoadingFinish(EventArgs* args);

    // Debug shortcut: W wins the level.
    void Update() override;

    engine::Routine PostLevelRestart();

    // For the currency effects: the game panel's counter of a currency (nullptr when it has
    // none) and where flying icons travel: flyingCurrencyParent when authored, else the success
    // panel's first child (hidden with the panel, so only rewards paid as it shows are seen).
    CurrencyUI* CurrencyCounter(int32_t currencyId) const override;
    engine::Transform* FlyingCurrencyParent() const override;

private:
    void HideSettingsButton();
};
