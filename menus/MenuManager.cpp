/*
 * Moves the menus through a level by reacting to bus events. A level's first result sets youWin or
 * gameOver and schedules the matching panel after a delay from the settings. A restart or finish
 * later hides both result panels and brings the game panel back, while the scene loading events
 * drive the loading panel. The two flags stay set until the next LevelStart, so that event has to
 * arrive before another result can count.
 */
#include "menus/MenuManager.h"

#include "engine/core/Log.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/Delayer.h"
#include "framework/utility/DeveloperKeys.h"
#include "menus/GamePanel.h"
#include "menus/LoadingPanel.h"
#include "menus/MenuBus.h"
#include "menus/SettingsPanel.h"
#include "menus/TutorialPanel.h"

using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventTypes;

void MenuManager::Reflect(engine::FieldVisitor& v) {
    v.Field("gamePanel", gamePanel);
    v.Field("tutorialPanel", tutorialPanel);
    v.Field("loadingPanel", loadingPanel);
    v.Field("settingsPanel", settingsPanel);
    v.Field("failPanel", failPanel);
    v.Field("successPanel", successPanel);
    v.Field("flyingCurrencyParent", flyingCurrencyParent);
}

void MenuManager::Initialize() {
    if (isInitialized) return;
    // The panels are set up before this manager subscribes, so its handlers find them initialized.
    gamePanel->Initialize();
    tutorialPanel->Initialize();
    settingsPanel->Initialize();
    failPanel->Initialize();
    successPanel->Initialize();
    loadingPanel->Initialize();

    const char* who = "MenuManager.Initialize";
    menus::RegisterOnce(who, EventTypes::LevelStart, EventHandler::Of(this, &MenuManager::LevelStart));
    menus::RegisterOnce(who, EventTypes::LevelSuccess, EventHandler::Of(this, &MenuManager::LevelSuccess));
    menus::RegisterOnce(who, EventTypes::LevelFail, EventHandler::Of(this, &MenuManager::LevelFail));
    menus::RegisterOnce(who, EventTypes::LevelRestart, EventHandler::Of(this, &MenuManager::LevelRestart));
    menus::RegisterOnce(who, EventTypes::LevelFinish, EventHandler::Of(this, &MenuManager::LevelFinish));
    menus::RegisterOnce(who, EventTypes::LoadSceneStart, EventHandler::Of(this, &MenuManager::LoadingStart));
    menus::RegisterOnce(who, EventTypes::LoadSceneFinish, EventHandler::Of(this, &MenuManager::LoadingFinish));
    // Set last: if a registration throws because the bus is missing, the flag stays false and
    // Initialize can be run again.
    isInitialized = true;
}

void MenuManager::LevelStart(EventArgs*) {
    youWin = false;
    gameOver = false;
}

void MenuManager::HideSettingsButton() {
    if (GamePanel* g = gamePanel.get())
        if (engine::SceneObject* b = g->settingsButton.get()) b->SetActive(false);
}

void MenuManager::LevelFail(EventArgs*) {
    engine::Log("Fail");
    // The first result wins: a failure that follows a success in the same level is only logged,
    // and the same holds the other way round.
    if (youWin || gameOver) return;
    gameOver = true;
    HideSettingsButton();
    const auto* settings = Tandrix::Managers::MainManager::Existing() ? Tandrix::Managers::MainManager::Existing()->EditorGameSettings() : nullptr;
    // Without a root manager or settings the delay is 0 and the panel is still scheduled.
    const float delay = settings ? settings->failPanelAppearTime : 0.0f;
    // The lambda holds its own copy of the panel reference, since it may run after this method has
    // returned.
    Tandrix::Utility::Delayer::Delay(delay, [panel = failPanel] { panel->Appear(nullptr); }, this);
}

void MenuManager::LevelSuccess(EventArgs*) {
    engine::Log("Success");
    if (youWin || gameOver) return;
    youWin = true;
    HideSettingsButton();
    const auto* settings = Tandrix::Managers::MainManager::Existing() ? Tandrix::Managers::MainManager::Existing()->EditorGameSettings() : nullptr;
    const float delay = settings ? settings->successPanelAppearTime : 0.0f;
    Tandrix::Utility::Delayer::Delay(delay, [panel = successPanel] { panel->Appear(nullptr); }, this);
}

void MenuManager::LevelFinish(EventArgs*) {
    StartCoroutine(PostLevelRestart());
}

void MenuManager::LevelRestart(EventArgs*) {
    StartCoroutine(PostLevelRestart());
}

void MenuManager::LoadingStart(EventArgs* args) {
    // The record is passed on untouched because the loading panel reads from it whether to go on
    // or restart.
    loadingPanel->Appear(args);
}

void MenuManager::LoadingFinish(EventArgs*) {
    loadingPanel->Disappear();
}

engine::Routine MenuManager::PostLevelRestart() {
    // Waits in real time, so a time scale of 0 cannot hold the panels on screen.
    co_await engine::WaitForSecondsRealtime{0.5f};
    // Both are dismissed without asking which one was shown, so finish and restart can share this
    // routine.
    failPanel->Disappear();
    successPanel->Disappear();
    gamePanel->Appear(nullptr);
}

void MenuManager::Update() {
    // Developer shortcut (--debug or the overlay on).
    if (Tandrix::Utility::DeveloperKeys::Pressed(engine::Key::W)) Tandrix::Managers::Events::EventRunner::LevelSuccess();
}

CurrencyUI* MenuManager::CurrencyCounter(int32_t currencyId) const {
    GamePanel* g = gamePanel.get();
    return g ? g->CounterOf(currencyId) : nullptr;
}

engine::Transform* MenuManager::FlyingCurrencyParent() const {
    // An assigned parent takes precedence; otherwise the success panel's first child serves, which
    // makes the order of that panel's children matter. Callers get nullptr when there is neither.
    if (flyingCurrencyParent) return flyingCurrencyParent.get();
    PanelManager* p = successPanel.get();
    if (!p || p->transform().childCount() == 0) return nullptr;
    return p->transform().GetChild(0);
}
