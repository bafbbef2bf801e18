#pragma once
// A button that punches its scale when clicked, on real time (it works while paused). A second
// click completes the running punch at once and starts a new one.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"

class QXButton : public engine::Behaviour {
public:
    float punch = 0.1f;
    float duration = 0.3f;
    int32_t vibrato = 6;
    engine::TweenHandle punchTween;

    void Reflect(engine::FieldVisitor& v) override;
    // Binds OnClick to the Button on the same object, if there is one.
    void Awake() override;
    void OnClick();
};
