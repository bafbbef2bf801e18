#pragma once
// The ray that tells a character what it stands on. It starts a little above the feet: a ray that
// begins exactly on the floor's top face does not see that face, and the character would take the
// water bed under the island for its floor and fall in.

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace characters {

inline constexpr float kFloorRayLift = 0.5f;

inline bool CastFloorRay(const engine::Transform& feet, engine::RaycastHit& hit, float length, engine::LayerMask mask) {
    return engine::Physics::Raycast(feet.position() + engine::Vector3::up() * kFloorRayLift, engine::Vector3::down(), hit,
                                    length + kFloorRayLift, mask);
}

}  // namespace characters
