#pragma once
// Spins its object about its own axes at a constant rate.

#include "engine/core/Behaviour.h"

namespace Tandrix::Utility {

class SimpleRotator : public engine::Behaviour {
public:
    engine::Vector3 rotationSpeed;  // degrees per second about x, y and z

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;
};

}  // namespace Tandrix::Utility
