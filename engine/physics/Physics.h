#pragma once
// The physics facade over the current runtime's physics world: ray casts, collision ignoring,
// layer collision matrix and gravity.

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    // The body's transform when the collider has one, else the collider's.
    Transform* transform() const;
};

namespace Physics {
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int32_t DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr int32_t AllLayers = -1;

// Closest hit along the ray within maxDistance against colliders on the mask's layers. Triggers
// are hit unless asked not to (or the global setting says so).
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             LayerMask layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
             LayerMask layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Stops (or restarts) contacts between two colliders; a pair touching now ends at the next step.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);
// Layers 0-31; throws std::out_of_range otherwise.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);

Vector3 gravity();
void SetGravity(Vector3 g);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool on);
}  // namespace Physics

// Registers the physics components for content files.
void RegisterPhysicsTypes();

}  // namespace engine
