#pragma once
// A simpler controller for a character driven through the character mover: joystick steering,
// no floor ray, no bricks, no knock-down. Inactive until the level starts.

#include "characters/PlayerScriptable.h"
#include "engine/anim/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/FloatingJoystick.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

class CharacterMovement : public Tandrix::Utility::QXMonoBehaviour {
public:
    static constexpr float kHeight = 0.85f;

    float rotAngle = 0;
    float turnnSmoothVelocity = 0;
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<engine::FloatingJoystick> onScreenJoystick;
    engine::Ref<PlayerScriptable> _playerScriptable;
    engine::Ref<engine::Animator> anim;
    bool canPlay = false;

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;
    void Update() override;

    void StartPlayer(Tandrix::Managers::Events::EventArgs* args);
};
