#pragma once
// Colliders: the shapes the physics world sees. A collider without a rigid body in its parents is
// static; with one it moves with that body (colliders on child objects included). Triggers have no
// contact response and report OnTriggerEnter / Stay / Exit instead of collisions.
//
// Sizes follow the transform's lossy scale (absolute values). Set authored fields through the
// setters once the collider is enabled; fields loaded from content before that take effect when
// it is enabled.

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderProxy;
}

// A collider's shape in world units: sizes already scaled, offset in the object's rotated frame.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 halfExtents;    // box
    float radius = 0;       // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the centres of the two caps
    int axis = 1;           // capsule: 0 x, 1 y, 2 z (object space)
    Vector3 offset;         // the shape's centre relative to the object, scaled, not yet rotated
    bool upright = false;   // stays along world y whatever the object's rotation (character mover)
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);

    // The enabled rigid body this collider moves with, or nullptr when it is static.
    Rigidbody* attachedRigidbody() const;
    // Axis-aligned world box around the shape.
    Bounds bounds() const;
    // The point on the shape nearest to position; position itself when it is inside.
    Vector3 ClosestPoint(Vector3 position) const;

    // The shape in world units for the current transform.
    ColliderShape WorldShape() const;
    // Centre of the shape in world space.
    Vector3 WorldCenter() const;
    // Throws std::invalid_argument naming the collider and the field when a size is negative or
    // not a number.
    void Validate() const;

    // Internal: the physics world's record of this collider, nullptr while not in a world.
    detail::ColliderProxy* physicsProxy() const { return proxy_; }

    // Stable identity for pair bookkeeping (never reused during a run).
    uint32_t colliderId() const { return id_; }

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider();
    virtual ColliderShape LocalShape(Vector3 lossyScale) const = 0;
    virtual void ValidateSizes() const = 0;
    // Called by setters of subclasses after a size changed.
    void ShapeChanged();
    // A size setter: the new value is checked by ValidateSizes; a bad one is put back and the
    // error goes to the caller, a good one rebuilds the shape.
    template <class T>
    void SetChecked(T& field, T value) {
        T old = field;
        field = value;
        try {
            ValidateSizes();
        } catch (...) {
            field = old;
            throw;
        }
        ShapeChanged();
    }
    // "BoxCollider on 'Step 3'", for error messages.
    std::string Describe() const;

private:
    friend class PhysicsWorld;
    friend class CharacterController;
    bool isTrigger_ = false;
    Vector3 center_;
    uint32_t id_;
    int ignoreCount_ = 0;  // per-pair ignore entries that name this collider
    detail::ColliderProxy* proxy_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
