#pragma once
// A random push for rigid bodies.

#include "engine/physics/Rigidbody.h"

namespace Tandrix::Utility {

class RigidbodyExtension {
public:
    // Adds a force with x, y, z drawn in that order, each a magnitude in [minForce, maxForce]
    // with a random sign; applied at the next physics step.
    static void RandomDash(engine::Rigidbody& rb, float minForce, float maxForce);

private:
    static float GetRandomValue(float minForce, float maxForce);
};

}  // namespace Tandrix::Utility
