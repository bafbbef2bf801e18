#pragma once
// What a behaviour is told about a collision. The record is only valid during the callback; copy
// the values you need. References turn empty when their targets are destroyed.

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

struct ContactPoint {
    Vector3 point;
    Vector3 normal;        // points from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
};

struct Collision {
    Ref<Collider> collider;              // the other collider
    Ref<Rigidbody> rigidbody;            // its body, empty when it is static
    Ref<SceneObject> gameObject;         // the body's object if there is one, else the collider's
    Vector3 relativeVelocity;            // the other's velocity minus this one's, from the start of the step
    std::vector<ContactPoint> contacts;  // empty for an end of contact

    Transform& transform() const { return gameObject->transform(); }
    int contactCount() const { return static_cast<int>(contacts.size()); }
    // Throws std::out_of_range outside 0 .. contactCount() - 1.
    const ContactPoint& GetContact(int i) const;
};

}  // namespace engine
