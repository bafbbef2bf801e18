/*
 * Records the pose of each limb at Awake, then switches the limbs between simulated and kinematic.
 * Start turns off the contacts between the limbs and the owner's colliders and ends in
 * ClosePhysics, so a character begins upright. rest_ runs parallel to _rigidbodies by index, and
 * ClosePhysics relies on that to put the right pose on the right limb.
 */
#include "characters/RagdollControl.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

void RagdollControl::Reflect(engine::FieldVisitor& v) { v.Field("_rigidbodies", _rigidbodies); }

void RagdollControl::Awake() {
    rest_.clear();
    rest_.reserve(_rigidbodies.size());
    for (auto& ref : _rigidbodies) {
        engine::Rigidbody* rb = ref.get();
        // An empty reference still gets a default entry; skipping it would shift the poses of all
        // later limbs by one.
        rest_.push_back(rb ? RestPose{rb->transform().localPosition(), rb->transform().localRotation()} : RestPose{});
    }
}

void RagdollControl::Start() {
    IgnoreOwnContacts();
    ClosePhysics();
}

void RagdollControl::IgnoreOwnContacts() {
    // The limbs sit inside the body capsule and overlap each other at the joints.
    std::vector<engine::Collider*> own;
    sceneObject().GetComponents(own);
    std::vector<std::vector<engine::Collider*>> limbs;
    for (auto& ref : _rigidbodies) {
        limbs.emplace_back();
        if (engine::Rigidbody* rb = ref.get()) rb->sceneObject().GetComponents(limbs.back());
    }
    for (size_t i = 0; i < limbs.size(); ++i)
        for (engine::Collider* a : limbs[i]) {
            for (engine::Collider* b : own) engine::Physics::IgnoreCollision(*a, *b, true);
            // Starting at i + 1 visits each pair of limbs once: three limbs give 0-1, 0-2 and 1-2.
            for (size_t j = i + 1; j < limbs.size(); ++j)
                for (engine::Collider* b : limbs[j]) engine::Physics::IgnoreCollision(*a, *b, true);
        }
}

void RagdollControl::OpenPhysics() {
    limp_ = true;
    for (auto& ref : _rigidbodies) {
        engine::Rigidbody& rb = *ref;
        rb.SetAngularVelocity(engine::Vector3::zero());
        rb.SetVelocity(engine::Vector3::zero());
        rb.SetIsKinematic(false);
    }
}

void RagdollControl::ClosePhysics() {
    limp_ = false;
    for (size_t i = 0; i < _rigidbodies.size(); ++i) {
        engine::Rigidbody& rb = *_rigidbodies[i];
        rb.SetAngularVelocity(engine::Vector3::zero());
        rb.SetVelocity(engine::Vector3::zero());
        rb.SetIsKinematic(true);
        // A body added to the list after Awake has no recorded pose and stays where it is.
        if (i < rest_.size()) {
            rb.transform().SetLocalPosition(rest_[i].position);
            rb.transform().SetLocalRotation(rest_[i].rotation);
        }
    }
}
