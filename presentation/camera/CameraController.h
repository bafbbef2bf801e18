#pragma once
// A simple follow camera: every physics step it closes the share smoothSpeed (clamped to 0-1) of
// the way to target + offset, then looks at the target.

#include "engine/core/Behaviour.h"

class CameraController : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float smoothSpeed = 0.125f;
    engine::Vector3 offset;

    void Reflect(engine::FieldVisitor& v) override;
    void FixedUpdate() override;
};
