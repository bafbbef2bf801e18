#pragma once
// A rigid body: the object and the colliders in its children move under forces, gravity and
// contacts. Code may also move the transform directly; the physics world takes the new pose
// before its next step (the body is placed there and then pushed out of solid colliders).

#include "engine/core/Behaviour.h"

namespace engine {

namespace detail {
struct BodyProxy;
}
class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, over one physics step, scaled by mass
    Acceleration,    // like Force, ignoring mass
    Impulse,         // at once, scaled by mass
    VelocityChange,  // at once, ignoring mass
};

// World-axis freezes; values as stored in content.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);  // throws std::invalid_argument unless positive and finite
    float drag() const { return drag_; }
    void SetDrag(float d);  // throws std::invalid_argument when negative
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);
    RigidbodyConstraints constraints() const { return static_cast<RigidbodyConstraints>(constraints_); }
    void SetConstraints(RigidbodyConstraints c);

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    // Radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;

    // Forces are gathered and applied at the next physics step. Kinematic bodies ignore them.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Nothing beyond radius; inside, force * (1 - distance / radius) along the direction from the
    // centre to the body's centre of mass. The upwards modifier moves the apparent centre down by
    // that much, which tilts the push upwards.
    void AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies travel there during the next step (pushing what they meet); dynamic bodies
    // are placed there before it.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct detail::BodyProxy;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int32_t constraints_ = 0;

    // Gathered until the next step.
    Vector3 force_, impulse_, torque_, angularImpulse_, velocityChange_, angularVelocityChange_;
    Vector3 velocity_, angularVelocity_;  // while not in a physics world
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;

    detail::BodyProxy* proxy_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
