/*
 * Runs the fades shared by the panels. Appear and Disappear each stop the running fade and start
 * their own coroutine, whose handle is kept in appearDisappearCoroutine, so two fades never pull
 * the alpha in opposite directions. Each coroutine moves the alpha frame by frame and changes the
 * input flags only after its loop.
 */
#include "menus/PanelManager.h"

#include <algorithm>

#include "engine/core/Time.h"

void PanelManager::Reflect(engine::FieldVisitor& v) {
    v.Field("appearTime", appearTime);
    v.Field("disappearTime", disappearTime);
}

void PanelManager::Initialize() {
    canvasGroup = sceneObject().GetComponent<engine::CanvasGroup>();
    if (!canvasGroup) throw engine::MissingReference(ToString() + ": the panel's object has no CanvasGroup");
}

engine::CanvasGroup& PanelManager::Group() {
    // Fetches the group on first use, so a panel can fade even if Initialize has not run yet.
    if (!canvasGroup) Initialize();
    return *canvasGroup;
}

void PanelManager::Appear(EventArgs*) {
    StopAppearDisappearCoroutine();
    sceneObject().SetActive(true);
    appearDisappearCoroutine = StartCoroutine(AppearRoutine());
}

void PanelManager::Disappear() {
    if (!sceneObject().activeSelf()) return;
    StopAppearDisappearCoroutine();
    appearDisappearCoroutine = StartCoroutine(DisappearRoutine());
}

void PanelManager::StopAppearDisappearCoroutine() {
    if (appearDisappearCoroutine) StopCoroutine(appearDisappearCoroutine);
    appearDisappearCoroutine = {};
}

// Alpha is kept inside [0, 1] so that an overshooting step cannot leave the group brighter than
// opaque; a fade time of 0 or less finishes in its first step.
engine::Routine PanelManager::AppearRoutine() {
    engine::CanvasGroup& group = Group();
    while (group.alpha < 1.0f) {
        const float dt = engine::Time::unscaledDeltaTime();
        // The step is a share of the full fade: with appearTime 0.3 a frame of 0.03 s adds 0.1, so
        // a fade resumed at 0.5 takes about half the time.
        group.alpha = appearTime > 0.0f ? std::min(1.0f, group.alpha + dt / appearTime) : 1.0f;
        co_await engine::NextFrame{};
    }
    group.blocksRaycasts = true;
    group.interactable = true;
    appearDisappearCoroutine = {};
}

engine::Routine PanelManager::DisappearRoutine() {
    engine::CanvasGroup& group = Group();
    while (group.alpha > 0.0f) {
        const float dt = engine::Time::unscaledDeltaTime();
        group.alpha = disappearTime > 0.0f ? std::max(0.0f, group.alpha - dt / disappearTime) : 0.0f;
        co_await engine::NextFrame{};
    }
    group.blocksRaycasts = false;
    group.interactable = false;
    appearDisappearCoroutine = {};
    // Comes last, once the flags and the handle are settled.
    sceneObject().SetActive(false);
}
