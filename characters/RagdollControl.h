#pragma once
// Switches the limb bodies between animated (kinematic) and limp (simulated); they carry only
// colliders (the body that is seen is the CharacterFigure, which falls in one piece). Limbs do not
// collide with their own character or with each other, and go back to their rest pose when the
// character stands up again, since nothing else would put a fallen limb back.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"

class RagdollControl : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void OpenPhysics();
    void ClosePhysics();

    bool limp() const { return limp_; }

private:
    struct RestPose {
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    void IgnoreOwnContacts();
    std::vector<RestPose> rest_;
    bool limp_ = false;
};
