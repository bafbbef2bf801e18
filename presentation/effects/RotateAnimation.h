#pragma once
// Swings the local rotation between two Euler angles along a curve, in step with the game
// clock: a disabled and re-enabled object picks up where the clock says, not where it stopped.

#include "engine/core/Behaviour.h"
#include "engine/core/Curve.h"
#include "engine/timers/Subscription.h"

class RotateAnimation : public engine::Behaviour {
public:
    float speed = 1;   // cycles per second
    float offset = 0;  // seconds added to the clock (phase)
    engine::Vector3 from, to;
    engine::AnimationCurve ease;
    engine::Subscription updater;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;

    // One step at the current game time.
    void Apply();
};
