/*
 * Covers and uncovers the screen between levels and shows the control hint. LoadingPanel replaces
 * the alpha fade of its base with the width tween of LooneyToonsScript: Appear shrinks the element
 * to 0, and the end of that tween raises LevelFinish or LevelRestart; Disappear widens it again.
 * TutorialPanel listens for those two events to show itself and for LevelStart to hide.
 */
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "menus/LoadingPanel.h"
#include "menus/LooneyToonsScript.h"
#include "menus/MenuBus.h"
#include "menus/TutorialPanel.h"

using Tandrix::Managers::Events::BoolArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;

// ---- LooneyToonsScript -------------------------------------------------------------------------

void LooneyToonsScript::Reflect(engine::FieldVisitor& v) {
    v.Field("looneyToonsTransition", looneyToonsTransition);
}

void LooneyToonsScript::Awake() {
    // Taken before any close has shrunk the element, because OpenTheCircle uses this width as its
    // target.
    if (engine::RectTransform* r = looneyToonsTransition.get()) _ltTransitionWidth = r->rect().width;
}

float LooneyToonsScript::CurrentWidth() const {
    return looneyToonsTransition->rect().width;
}

engine::TweenHandle LooneyToonsScript::TweenWidth(float to, float duration) {
    // The lambdas capture their own reference to the element, so the running tween does not reach
    // back into this script.
    engine::Ref<engine::RectTransform> element = looneyToonsTransition;
    return engine::Tween::To([element] { return element->rect().width; },
                             [element](float w) {
                                 element->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
                             },
                             to, duration)
        .SetUpdate(true)
        .SetTarget(looneyToonsTransition.get());
}

void LooneyToonsScript::CloseTheCircle(float appearTime, bool finishGame) {
    // Killed without completing: finishing an interrupted close would raise its level event
    // although the screen was never covered.
    _currentTransitionTween.Kill(false);
    engine::TweenHandle tween = TweenWidth(0.0f, appearTime);
    // The event waits for the end of the tween, so listeners change the level only when the width
    // has reached 0.
    tween.OnComplete([finishGame] {
        if (finishGame)
            EventRunner::LevelFinish();
        else
            EventRunner::LevelRestart();
    });
    _currentTransitionTween = tween;
}

void LooneyToonsScript::OpenTheCircle(float disappearTime) {
    _currentTransitionTween.Kill(false);
    // Starts from the current width, so an opening that interrupts a close turns back from where
    // it stopped, without a jump.
    _currentTransitionTween = TweenWidth(_ltTransitionWidth, disappearTime);
}

// ---- LoadingPanel ------------------------------------------------------------------------------

void LoadingPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("looneyToons", looneyToons);
}

void LoadingPanel::Appear(EventArgs* args) {
    // A record that is not a BoolArgs means a restart.
    auto* b = dynamic_cast<BoolArgs*>(args);
    // The base Appear is not called, so neither the alpha nor the active state changes here;
    // appearTime serves as the length of the close. A null record also fails the cast and counts
    // as a restart.
    looneyToons->CloseTheCircle(appearTime, b ? b->value : false);
}

void LoadingPanel::Disappear() {
    looneyToons->OpenTheCircle(disappearTime);
}

// ---- TutorialPanel -----------------------------------------------------------------------------

void TutorialPanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("tutorialPanels", tutorialPanels);
}

void TutorialPanel::Initialize() {
    PanelManager::Initialize();
    const char* who = "TutorialPanel.Initialize";
    menus::RegisterOnce(who, EventTypes::LevelStart, EventHandler::Of(this, &TutorialPanel::Hide));
    menus::RegisterOnce(who, EventTypes::LevelFinish, EventHandler::Of(this, &TutorialPanel::Show));
    menus::RegisterOnce(who, EventTypes::LevelRestart, EventHandler::Of(this, &TutorialPanel::Show));

    auto* root = Tandrix::Managers::MainManager::Existing();
    const auto* settings = root ? root->EditorGameSettings() : nullptr;
    // Without a root manager or game settings the type falls back to None, which shows no hint and
    // logs nothing.
    const ControllerType type = settings ? settings->controllerType : ControllerType::None;
    // The list starts at controller type 1: a type with value 2 picks entry 1. The negative check
    // below has to come before the cast to size_t, which would turn -1 into a huge index.
    tutorialId = static_cast<int32_t>(type) - 1;
    if (type != ControllerType::None) {
        // A missing hint is cosmetic: say so and go on with the start-up.
        if (tutorialId < 0 || static_cast<size_t>(tutorialId) >= tutorialPanels.size() || !tutorialPanels[tutorialId]) {
            engine::Log(ToString() + ": no tutorial hint " + std::to_string(tutorialId) + " for the controller type (" +
                        std::to_string(tutorialPanels.size()) + " authored), none is shown");
        } else {
            tutorialPanels[tutorialId]->SetActive(true);
        }
    }
    // Runs even when no hint was found; the panel itself still fades in at start-up.
    Appear(nullptr);
}

void TutorialPanel::Hide(EventArgs*) {
    // Hide and Show switch the whole object at once, without a fade, and leave the chosen hint and
    // the alpha as they were.
    sceneObject().SetActive(false);
}

void TutorialPanel::Show(EventArgs*) {
    sceneObject().SetActive(true);
}
