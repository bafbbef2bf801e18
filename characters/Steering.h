#pragma once
// Heading smoothing shared by the player's and the computer characters' movement.

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

namespace characters {

inline constexpr float kHeadingSmoothTime = 0.02f;

// Heading of a direction in degrees (0 along world forward, 90 along world right).
inline float HeadingOf(engine::Vector3 direction) {
    return std::atan2(direction.x, direction.z) * engine::Mathf::Rad2Deg;
}

// Turns the transform's yaw towards heading, critically damped; the velocity state is the
// caller's own. Pitch and roll become 0.
inline void TurnTowards(engine::Transform& t, float heading, float& angularVelocity, float dt) {
    float yaw = t.eulerAngles().y;
    yaw = engine::Mathf::SmoothDampAngle(yaw, heading, angularVelocity, kHeadingSmoothTime, dt);
    t.SetRotation(engine::Quaternion::Euler(0, yaw, 0));
}

// A character that falls into the water goes limp: simulated, free on every axis.
inline void ReleaseBody(engine::Rigidbody& body) {
    body.SetIsKinematic(false);
    body.SetConstraints(engine::RigidbodyConstraints::None);
}

// Stops the body's motion (a character that won a collision starts its leg again).
inline void StopBody(engine::Rigidbody* body) {
    if (!body) return;
    body->SetVelocity(engine::Vector3::zero());
    body->SetAngularVelocity(engine::Vector3::zero());
}

}  // namespace characters
