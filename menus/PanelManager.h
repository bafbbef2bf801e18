#pragma once
// Base of every panel of the menus: fades the panel in and out through the alpha of its own
// panel group, on real time, so that fades keep running while the game is paused. Touch blocking
// and interactable follow the fades: on only once fully shown, off once hidden.

#include "engine/core/Behaviour.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/events/EventArgs.h"

class PanelManager : public engine::Behaviour {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;

    engine::Ref<engine::CanvasGroup> canvasGroup;  // fetched by Initialize
    float appearTime = 0.3f;                       // seconds of a full fade-in
    float disappearTime = 0.3f;                    // seconds of a full fade-out
    engine::Coroutine appearDisappearCoroutine;

    void Reflect(engine::FieldVisitor& v) override;

    // Fetches the panel group of the panel's own object; throws naming the panel when there is none.
    virtual void Initialize();
    // Activates the panel and fades it in from its current alpha; the record is not read here.
    virtual void Appear(EventArgs* eventArgs);
    // Fades an active panel out and then deactivates it; an inactive panel is left alone.
    virtual void Disappear();

    void StopAppearDisappearCoroutine();

protected:
    engine::Routine AppearRoutine();
    engine::Routine DisappearRoutine();
    engine::CanvasGroup& Group();
};
