#pragma once
// Maps the few animation kinds onto the state machine's "Type", "Speed" and "Wake" parameters,
// and switches the state machine off while the ragdoll has the body.
//
// "Type" poses: 0 idle, 1 run, 2 victory, 3 lose, 4 idle carrying bricks, 5 run carrying bricks.

#include "arena/BackpackController.h"
#include "characters/AnimationType.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"

class AnimationController : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> _animator;
    AnimationType _animationType = AnimationType::Idle;
    engine::Ref<BackpackController> _backpackController;

    void Reflect(engine::FieldVisitor& v) override;

    // Applies _animationType; values outside the kinds do nothing.
    void SetAnim();
    void SetSpeed(float speed);
    // The ragdoll takes over: the state machine stops.
    void OpenPhysics();
    // Fires the stand-up ("Wake", "Speed" 1) and starts the state machine again.
    void ClosePhysics();

private:
    bool Carrying() const;
};
