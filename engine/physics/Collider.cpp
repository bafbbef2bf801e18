/*
 * Turns collider settings into world-space shapes and keeps the physics world informed of them.
 * Enabling registers a collider with the world and disabling unregisters it. While it has a proxy,
 * changes are passed on to the world; without one they are only stored. Each collider type
 * supplies LocalShape from the object's scale, and bounds, ClosestPoint and WorldCenter add
 * position and rotation to that result.
 */
#include "engine/core/Subsystem.h"
#include "engine/physics/Collider.h"

#include <cmath>
#include <stdexcept>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {
namespace {
// Ids start at 1, and an id is not handed back when its collider is destroyed.
uint32_t NextColliderId() {
    static uint32_t next = 0;
    return ++next;
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The axis the capsule runs along, in world space.
Vector3 CapsuleAxis(const ColliderShape& s, Quaternion rot) {
    Vector3 a;
    a[s.axis] = 1.0f;
    // An upright capsule keeps its axis however the object turns.
    return s.upright ? a : rot * a;
}
}  // namespace

Collider::Collider() : id_(NextColliderId()) {}

// Makes the same call as OnDestroy, for a collider whose ignoreCount_ is still above zero when it
// is destroyed.
Collider::~Collider() {
    if (ignoreCount_ > 0 && world_) world_->ForgetCollider(id_);
}

std::string Collider::Describe() const {
    return TypeName() + " on '" + sceneObject().name + "'";
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // Relies on world_ being set whenever proxy_ is. Setting the same value again returns earlier
    // and costs the world nothing.
    if (proxy_) world_->ColliderChanged(*this);
}

// Refuses NaN and infinity before storing, so a failed call keeps the old centre.
void Collider::SetCenter(Vector3 c) {
    if (!Finite(c))
        throw std::invalid_argument(Describe() + ": center " + engine::ToString(c) +
                                    " is not a finite point");
    center_ = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (proxy_) world_->ColliderChanged(*this);
}

// Covers values that arrived through Reflect, which bypasses the setters. The centre is checked
// here and the sizes by the collider type.
void Collider::Validate() const {
    if (!Finite(center_))
        throw std::invalid_argument(Describe() + ": center " + engine::ToString(center_) +
                                    " is not a finite point");
    ValidateSizes();
}

// Answers from the proxy, so a collider that is not registered returns nullptr.
Rigidbody* Collider::attachedRigidbody() const {
    return proxy_ && proxy_->body ? proxy_->body->rb : nullptr;
}

// Scaled but neither rotated nor moved; callers apply the transform's rotation and position
// themselves.
ColliderShape Collider::WorldShape() const {
    return LocalShape(transform().lossyScale());
}

Vector3 Collider::WorldCenter() const {
    const Transform& t = transform();
    return t.position() + t.rotation() * WorldShape().offset;
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    ColliderShape s = WorldShape();
    Quaternion rot = t.rotation();
    Bounds b;
    b.center = t.position() + rot * s.offset;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // Each half edge is rotated and its absolute reach added up. Half extents of 1 turned
            // 45 degrees about y reach 0.707 + 0.707 = 1.414 in x and z, and still 1 in y.
            b.extents = Abs(rot * Vector3{s.halfExtents.x, 0, 0}) +
                        Abs(rot * Vector3{0, s.halfExtents.y, 0}) + Abs(rot * Vector3{0, 0, s.halfExtents.z});
            break;
        case ColliderShape::Kind::Sphere:
            b.extents = Vector3::one() * s.radius;
            break;
        case ColliderShape::Kind::Capsule:
            // The segment's reach along each axis plus the radius all round: half segment 0.5 and
            // radius 0.5 along y give (0.5, 1, 0.5).
            b.extents = Abs(CapsuleAxis(s, rot)) * s.halfSegment + Vector3::one() * s.radius;
            break;
    }
    return b;
}

// Gives the nearest point on or in the shape. A point already inside is returned unchanged.
Vector3 Collider::ClosestPoint(Vector3 p) const {
    const Transform& t = transform();
    ColliderShape s = WorldShape();
    Quaternion rot = t.rotation();
    Vector3 c = t.position() + rot * s.offset;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // In the box's own space the nearest point is a plain clamp per axis. If clamping
            // changes nothing the point is inside, and returning p itself avoids the rounding of a
            // trip through two rotations.
            Vector3 local = Quaternion::Inverse(rot) * (p - c);
            Vector3 clamped{Mathf::Clamp(local.x, -s.halfExtents.x, s.halfExtents.x),
                            Mathf::Clamp(local.y, -s.halfExtents.y, s.halfExtents.y),
                            Mathf::Clamp(local.z, -s.halfExtents.z, s.halfExtents.z)};
            if (clamped == local) return p;
            return c + rot * clamped;
        }
        case ColliderShape::Kind::Sphere: {
            Vector3 d = p - c;
            float m = d.magnitude();
            // Also catches a point exactly at the centre, so the division below never has a zero
            // divisor, even with radius 0.
            if (m <= s.radius) return p;
            return c + d * (s.radius / m);
        }
        case ColliderShape::Kind::Capsule: {
            Vector3 a = CapsuleAxis(s, rot);
            // Finds the nearest point on the capsule's inner segment, then treats it as a sphere's
            // centre. With half segment and radius 0.5, a point 3 above the centre clamps to 0.5
            // and the result lies 1 above.
            Vector3 seg = c + a * Mathf::Clamp(Vector3::Dot(p - c, a), -s.halfSegment, s.halfSegment);
            Vector3 d = p - seg;
            float m = d.magnitude();
            if (m <= s.radius) return p;
            return seg + d * (s.radius / m);
        }
    }
    return p;
}

void Collider::Reflect(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger_);
    v.Field("center", center_);
}

void Collider::OnEnable() {
    GetSystem<PhysicsWorld>(CurrentWorld()).Register(*this);
}

void Collider::OnDisable() {
    // Uses the world the collider was registered with rather than looking up the current one.
    if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (ignoreCount_ > 0 && world_) world_->ForgetCollider(id_);
}

// ---- box ----------------------------------------------------------------------------------------

void BoxCollider::SetSize(Vector3 s) {
    SetChecked(size_, s);
}

// Zero is allowed, so a box may be flat.
void BoxCollider::ValidateSizes() const {
    if (!Finite(size_) || size_.x < 0 || size_.y < 0 || size_.z < 0)
        throw std::invalid_argument(Describe() + ": size " + engine::ToString(size_) +
                                    " must be finite and not negative");
}

ColliderShape BoxCollider::LocalShape(Vector3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    // A negative scale mirrors the object but must not give negative extents: size 1 at scale -2
    // gives a half extent of 1. The offset keeps the sign, so the centre is mirrored.
    s.halfExtents = Vector3::Scale(size_, Abs(scale)) * 0.5f;
    s.offset = Vector3::Scale(center(), scale);
    return s;
}

void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("size", size_);
}

// ---- sphere -------------------------------------------------------------------------------------

void SphereCollider::SetRadius(float r) {
    SetChecked(radius_, r);
}

void SphereCollider::ValidateSizes() const {
    if (!std::isfinite(radius_) || radius_ < 0)
        throw std::invalid_argument(Describe() + ": radius " + std::to_string(radius_) +
                                    " must be finite and not negative");
}

ColliderShape SphereCollider::LocalShape(Vector3 scale) const {
    Vector3 a = Abs(scale);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    s.radius = radius_ * Mathf::Max(a.x, Mathf::Max(a.y, a.z));
    s.offset = Vector3::Scale(center(), scale);
    return s;
}

void SphereCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("radius", radius_);
}

// ---- capsule ------------------------------------------------------------------------------------

ColliderShape CapsuleShape(float radius, float height, int axis, Vector3 center, Vector3 scale) {
    Vector3 a = Abs(scale);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.axis = axis;
    // The radius follows the larger scale of the two axes across the capsule; for axis 1 these are
    // 2 and 0.
    s.radius = radius * Mathf::Max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    // Half the distance between the cap centres. Height 2 and radius 0.5 give 0.5, while height
    // 0.5 would give -0.25 and is clamped to 0, which leaves a sphere.
    s.halfSegment = Mathf::Max(0.0f, height * a[axis] * 0.5f - s.radius);
    s.offset = Vector3::Scale(center, scale);
    return s;
}

void CapsuleCollider::SetRadius(float r) {
    SetChecked(radius_, r);
}

void CapsuleCollider::SetHeight(float h) {
    SetChecked(height_, h);
}

void CapsuleCollider::SetDirection(int axis) {
    SetChecked(direction_, axis);
}

void CapsuleCollider::ValidateSizes() const {
    if (!std::isfinite(radius_) || radius_ < 0)
        throw std::invalid_argument(Describe() + ": radius " + std::to_string(radius_) +
                                    " must be finite and not negative");
    if (!std::isfinite(height_) || height_ < 0)
        throw std::invalid_argument(Describe() + ": height " + std::to_string(height_) +
                                    " must be finite and not negative");
    // CapsuleShape uses the direction as an index into the scale, so it must name one of the three
    // axes.
    if (direction_ < 0 || direction_ > 2)
        throw std::invalid_argument(Describe() + ": direction " + std::to_string(direction_) +
                                    " must be 0 (x), 1 (y) or 2 (z)");
}

ColliderShape CapsuleCollider::LocalShape(Vector3 scale) const {
    return CapsuleShape(radius_, height_, direction_, center(), scale);
}

void CapsuleCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("radius", radius_);
    v.Field("height", height_);
    v.Field("direction", direction_);
}

// Throws std::out_of_range for a negative index too, and for every index when there are no
// contacts.
const ContactPoint& Collision::GetContact(int i) const {
    if (i < 0 || i >= contactCount())
        throw std::out_of_range("Contact index " + std::to_string(i) + " outside 0.." +
                                std::to_string(contactCount() - 1));
    return contacts[static_cast<size_t>(i)];
}

}  // namespace engine
