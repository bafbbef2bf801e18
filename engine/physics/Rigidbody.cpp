/*
 * Holds a body's settings and passes changes on to the physics world, which steps the simulation.
 * While there is no proxy, setters only store values and moves go straight to the transform; with
 * one, velocity is read from and written to the Bullet body and changed settings are announced
 * through BodyChanged. Forces and move targets are not applied here: they gather in fields for the
 * next step. OnEnable checks the settings and registers the body, and OnDisable unregisters it.
 */
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <stdexcept>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {
void Require(bool ok, const Rigidbody& rb, const std::string& what) {
    if (!ok) throw std::invalid_argument("Rigidbody on '" + rb.sceneObject().name + "': " + what);
}
}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::SetMass(float m) {
    // The test runs before the store, so a refused value leaves the old mass in place. NaN fails
    // the comparison too.
    Require(std::isfinite(m) && m > 0, *this, "mass " + std::to_string(m) + " must be positive and finite");
    mass_ = m;
    if (proxy_) world_->BodyChanged(*this);
}

void Rigidbody::SetDrag(float d) {
    Require(std::isfinite(d) && d >= 0, *this, "drag " + std::to_string(d) + " must not be negative");
    drag_ = d;
    if (proxy_) world_->BodyChanged(*this);
}

void Rigidbody::SetAngularDrag(float d) {
    Require(std::isfinite(d) && d >= 0, *this, "angularDrag " + std::to_string(d) + " must not be negative");
    angularDrag_ = d;
    if (proxy_) world_->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    if (proxy_) world_->BodyChanged(*this);
}

void Rigidbody::SetIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    if (proxy_) world_->BodyChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    // Bits outside FreezeAll (126) are dropped: 129 is stored as 0, and 131 as 2, which is
    // FreezePositionX.
    constraints_ = static_cast<int32_t>(c) & static_cast<int32_t>(RigidbodyConstraints::FreezeAll);
    if (proxy_) world_->BodyChanged(*this);
}

Vector3 Rigidbody::velocity() const {
    return proxy_ ? FromBt(proxy_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!proxy_) {
        velocity_ = v;
        return;
    }
    proxy_->body->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so a nonzero one has to
    // activate it. Setting zero leaves a sleeper asleep.
    if (v != Vector3::zero() && !isKinematic_) proxy_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return proxy_ ? FromBt(proxy_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!proxy_) {
        angularVelocity_ = w;
        return;
    }
    proxy_->body->setAngularVelocity(ToBt(w));
    if (w != Vector3::zero() && !isKinematic_) proxy_->body->activate(true);
}

Vector3 Rigidbody::position() const {
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (!proxy_) return transform().position();
    // comLocal is already in the object's rotated frame, so only rotation and position are
    // applied, not scale.
    return transform().position() + transform().rotation() * proxy_->comLocal;
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            // Uses the mass at the time of the call: an acceleration of 3 on mass 2 gathers a
            // force of 6, and a later SetMass does not rescale it.
            force_ += f * mass_;
            break;
        case ForceMode::Impulse:
            impulse_ += f;
            break;
        case ForceMode::VelocityChange:
            velocityChange_ += f;
            break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) {
    AddForce(transform().rotation() * f, mode);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            // Stored as the velocity gained over one step, so no inertia is needed: 10 with a step
            // of 0.02 adds 0.2 radians per second.
            angularVelocityChange_ += t * (world_ ? Time::State().fixedDeltaTime : 0.02f);
            break;
        case ForceMode::Impulse:
            angularImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            angularVelocityChange_ += t;
            break;
    }
}

void Rigidbody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // Written as a negation so that a NaN radius is refused along with zero and negative ones,
    // which also keeps the division below valid.
    if (isKinematic_ || !(radius > 0)) return;
    Vector3 com = worldCenterOfMass();
    float distance = Vector3::Distance(com, centre);
    if (distance > radius) return;
    Vector3 apparent = centre - Vector3::up() * upwardsModifier;
    Vector3 dir = (com - apparent).normalized();
    // Falloff uses the distance to the real centre, while the direction comes from the lowered
    // one. Force 100, radius 4 and distance 1 give 75; at exactly the radius the push is 0.
    AddForce(dir * (force * (1.0f - distance / radius)), mode);
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!proxy_) {
        transform().SetPosition(p);
        return;
    }
    movePosition_ = p;
    // The flag marks a pending target, since any position, the origin included, is a valid one. A
    // second call before the step replaces the first.
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!proxy_) {
        transform().SetRotation(q);
        return;
    }
    moveRotation_ = q;
    hasMoveRotation_ = true;
}

void Rigidbody::Sleep() {
    if (!proxy_ || isKinematic_) return;
    btRigidBody& b = *proxy_->body;
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (proxy_ && !isKinematic_) proxy_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return proxy_ && !isKinematic_ && !proxy_->body->isActive();
}

// The visitor is given the fields themselves, not the setters, which is why OnEnable checks the
// ranges again.
void Rigidbody::Reflect(FieldVisitor& v) {
    v.Field("mass", mass_);
    v.Field("drag", drag_);
    v.Field("angularDrag", angularDrag_);
    v.Field("useGravity", useGravity_);
    v.Field("isKinematic", isKinematic_);
    v.Field("constraints", constraints_);
}

void Rigidbody::OnEnable() {
    // Checked before the message is built: pooled bodies are enabled again and again.
    if (!(std::isfinite(mass_) && mass_ > 0))
        Require(false, *this, "mass " + std::to_string(mass_) + " must be positive and finite");
    if (!(drag_ >= 0 && angularDrag_ >= 0)) Require(false, *this, "drag must not be negative");
    GetSystem<PhysicsWorld>(CurrentWorld()).Register(*this);
}

void Rigidbody::OnDisable() {
    // OnEnable can throw before it registers, so world_ may still be null.
    if (world_) world_->Unregister(*this);
}

}  // namespace engine
