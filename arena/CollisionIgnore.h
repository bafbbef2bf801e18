#pragma once
// On every bridge step: switches physical collisions between characters and the step.

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

class CollisionIgnore : public engine::Behaviour {
public:
    void Start() override;
    // a: a character's collider, b: this step's collider.
    void SetCollisionIgnore(engine::Collider& a, engine::Collider& b, bool shouldIgnore, UnitType type);
};
