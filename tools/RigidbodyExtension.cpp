/*
 * Builds a random force, one signed magnitude per axis, and hands it to the body in a single call.
 */
#include "tools/RigidbodyExtension.h"

#include "engine/core/Random.h"

namespace Tandrix::Utility {

float RigidbodyExtension::GetRandomValue(float minForce, float maxForce) {
    float magnitude = engine::Random::Range(minForce, maxForce);
    // The integer draw gives 0 or 1, and it comes after the magnitude, so each axis uses two
    // draws.
    return engine::Random::Range(0, 2) == 0 ? -magnitude : magnitude;
}

void RigidbodyExtension::RandomDash(engine::Rigidbody& rb, float minForce, float maxForce) {
    // Separate statements keep the draw order x, y, z.
    float x = GetRandomValue(minForce, maxForce);
    float y = GetRandomValue(minForce, maxForce);
    float z = GetRandomValue(minForce, maxForce);
    rb.AddForce({x, y, z}, engine::ForceMode::Force);
}

}  // namespace Tandrix::Utility
