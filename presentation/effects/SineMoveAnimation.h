#pragma once
// Moves the local position from startPos to endPos and back along a curve, every two units of
// game time times speed. It starts on the first frame only: once disabled it stays where it is.

#include "engine/core/Behaviour.h"
#include "engine/core/Curve.h"
#include "engine/timers/Subscription.h"

class SineMoveAnimation : public engine::Behaviour {
public:
    float speed = 1;
    engine::Vector3 startPos, endPos;  // local positions
    engine::AnimationCurve ease;
    engine::Subscription updater;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    // One step at the current game time.
    void Apply();
};
