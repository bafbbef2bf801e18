#pragma once
// The ray that tells a character what it stands on, shared by the player's and the computer
// characters' movement.

#include <string>

#include "arena/ArenaTags.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace characters {

// The ray starts a little above the feet: a ray that begins exactly on the floor's top face does
// not see that face, and the character would take the water bed under the island for its floor.
inline constexpr float kFloorRayLift = 0.5f;

inline bool CastFloorRay(const engine::Transform& feet, engine::RaycastHit& hit, float length, engine::LayerMask mask) {
    return engine::Physics::Raycast(feet.position() + engine::Vector3::up() * kFloorRayLift, engine::Vector3::down(), hit,
                                    length + kFloorRayLift, mask);
}

// One look at the floor. Returns the object under the feet (nullptr when the ray saw nothing or
// the character is down) and sets fell when the character must fall: the ray saw "Water", or it
// saw nothing missesBeforeFall times in a row (a fall outside the water would otherwise never end).
inline const engine::SceneObject* ProbeFloor(const engine::Behaviour& who, engine::LayerMask mask, float length,
                                             bool down, int missesBeforeFall, int& misses, bool& fell) {
    fell = false;
    engine::RaycastHit hit;
    bool found = CastFloorRay(who.transform(), hit, length, mask);
    if (down) return nullptr;
    if (!found) {
        if (++misses >= missesBeforeFall) {
            misses = 0;
            engine::Log(who.sceneObject().name + ": no floor under the character, respawning");
            fell = true;
        }
        return nullptr;
    }
    misses = 0;
    engine::Collider* c = hit.collider.get();
    if (!c) return nullptr;
    if (c->sceneObject().CompareTag(ArenaTags::Water)) fell = true;
    return &c->sceneObject();
}

}  // namespace characters
