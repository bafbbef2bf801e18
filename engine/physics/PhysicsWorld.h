#pragma once
// The physics world of one runtime (a subsystem). Each fixed step it takes moved transforms into
// the bodies, advances the simulation by exactly one step, writes dynamic bodies back into their
// transforms and compares touching pairs with the step before to send begin / continue / end
// callbacks to the behaviours of both objects (and of the body's object for child colliders).
//
// Callbacks go to behaviours that are active and enabled. A callback may destroy or deactivate
// anything: pairs are collected first and every reference is checked before each call. A
// collider that is disabled, deactivated or destroyed ends its pairs at once: the other side gets
// the end callback, and so do the collider's own object and body while they stay active.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/Physics.h"

namespace engine {

class CharacterController;

class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void OnFixedStep(float dt) override;

    Vector3 gravity() const;
    void SetGravity(Vector3 g);
    bool queriesHitTriggers = true;

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers);

    // Takes transforms moved by code into the simulation now (each step does this by itself).
    void SyncTransforms();

    // Pairs touching after the last step (collisions and triggers).
    int touchingPairCount() const;
    bool AreTouching(const Collider& a, const Collider& b) const;

    // ---- internal, for the physics components ------------------------------------------------
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void ColliderChanged(Collider& c);
    void BodyChanged(Rigidbody& rb);
    void ForgetCollider(uint32_t id);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
