#pragma once
// Movement data shared by every character that uses the asset: run speed and the turning value.
// rotationSpeed is only the starting angular velocity of a character's heading smoothing (each
// character keeps its own running state; this asset is never written), and the smoothing time
// for the character-mover controller.

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

class PlayerScriptable : public engine::Asset {
public:
    float speed = 5;
    float rotationSpeed = 300;

    void Reflect(engine::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("rotationSpeed", rotationSpeed);
    }
};
