#pragma once
// Sweeps a glint from StartPos to FinPos, then waits and sweeps again: one sweep every 4.2 s
// while enabled.

#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"

class SpriteGlow : public engine::Behaviour {
public:
    static constexpr float kSweepSeconds = 2.2f;
    static constexpr float kPauseSeconds = 2.0f;

    engine::Ref<engine::SceneObject> Glow;
    engine::Ref<engine::Transform> StartPos;
    engine::Ref<engine::Transform> FinPos;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void MoveStart();
    void TryAgain();

private:
    engine::TweenHandle sweep_;
};
