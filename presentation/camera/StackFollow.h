#pragma once
// Copies the position and rotation of stackpos every frame.

#include "engine/core/Behaviour.h"

class StackFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> stackpos;

    void Reflect(engine::FieldVisitor& v) override { v.Field("stackpos", stackpos); }
    void Update() override {
        if (engine::Transform* s = stackpos.get())
            transform().SetPositionAndRotation(s->position(), s->rotation());
    }
};
