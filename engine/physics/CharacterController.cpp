/*
 * Moves an upright capsule by sweeping it through the physics world. Move first pushes the capsule
 * out of overlaps, then sweeps up, across and down, and finally writes the result to both the
 * transform and the Bullet object. SimpleMove accumulates gravity and passes the resulting
 * displacement to Move. Both Bullet callbacks share one rule for what is solid. Move also stores
 * flags, velocity and the grounded state, and the grounded state helps decide whether the next
 * Move may climb a step.
 */
#include "engine/physics/CharacterController.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ObjectInfo;
using detail::ToBt;

namespace {
constexpr float kGap = 0.001f;  // how far short of a contact a sweep stops, so the next one starts clear
// Caps the slide loop, so a corner that keeps redirecting the motion cannot hold it up.
constexpr int kSlideIterations = 4;

bool IsSolidFor(const PhysicsWorld::Impl& m, const ColliderProxy& self, const ColliderProxy& p) {
    return &p != &self && !p.trigger && m.PairAllowed(self, p);
}

const ObjectInfo* InfoOf(const btCollisionObject* o) {
    return static_cast<const ObjectInfo*>(o->getUserPointer());
}

// The coarse test, made before any geometry is compared. An object whose info names no single
// collider passes here, and the callbacks then find the child that was hit and apply the exact
// rule to it.
bool MayBlock(const PhysicsWorld::Impl& m, const ColliderProxy& self, const btCollisionObject* o) {
    if (o == self.object.get()) return false;
    const ObjectInfo* info = InfoOf(o);
    if (!info || info->trigger) return false;
    return info->collider ? IsSolidFor(m, self, *info->collider) : true;
}

// Distance is how far the capsule can travel before contact, or the full length without a hit. The
// normal is set only on a hit and points from the surface towards the capsule.
struct SweepResult {
    bool hit = false;
    float distance = 0;
    Vector3 normal;
};

// Finds the nearest solid hit that opposes the motion. Returning the unchanged closest fraction
// rejects a hit without shortening the sweep, so surfaces behind it are still found.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsWorld::Impl& m;
    const ColliderProxy& self;
    btVector3 dir;
    SweepCallback(const PhysicsWorld::Impl& impl, const ColliderProxy& s, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to), m(impl), self(s), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayBlock(m, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ObjectInfo* info = InfoOf(r.m_hitCollisionObject);
        // For a compound shape Bullet passes the child's index in the triangle field. Without
        // shape info there is no child, hence -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderProxy* p = info ? m.ResolveChild(*info, child) : nullptr;
        if (!p || !IsSolidFor(m, self, *p) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        // The direction is in world space, so a normal given in the hit object's space must be
        // rotated before the two are compared.
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move away from (or along) do not stop us.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Keeps only the deepest overlap with a solid collider, as the vector that moves the capsule out
// of it. Move runs it repeatedly to deal with several overlaps.
struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& m;
    const ColliderProxy& self;
    float deepest = 0;
    btVector3 push{0, 0, 0};
    PenetrationCallback(const PhysicsWorld::Impl& impl, const ColliderProxy& s) : m(impl), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayBlock(m, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet reports overlap as a negative distance: -0.02 is a depth of 0.02.
        float depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
        bool selfIs0 = w0->getCollisionObject() == self.object.get();
        const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        const ObjectInfo* info = InfoOf(other);
        const ColliderProxy* p = info ? m.ResolveChild(*info, selfIs0 ? index1 : index0) : nullptr;
        if (!p || !IsSolidFor(m, self, *p)) return 0;
        if (depth > deepest) {
            deepest = depth;
            // Bullet may pass the pair in either order. Its normal points from the second object
            // to the first, so it is negated when the capsule is the second.
            push = (selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
        }
        return 0;
    }
};

// Sweeps the capsule's centre along delta without rotation, as the capsule is always upright. A
// delta too short to have a usable direction counts as no hit at distance 0, which also keeps the
// callback from normalising a zero vector.
SweepResult Sweep(PhysicsWorld::Impl& m, const ColliderProxy& self, Vector3 from, Vector3 delta) {
    SweepResult out;
    float len = delta.magnitude();
    if (len < 1e-7f) return out;
    btTransform a(btQuaternion::getIdentity(), ToBt(from)),
        b(btQuaternion::getIdentity(), ToBt(from + delta));
    SweepCallback cb(m, self, a.getOrigin(), b.getOrigin());
    m.dynamics.convexSweepTest(static_cast<const btConvexShape*>(self.btShape.get()), a, b, cb, 0.0f);
    if (!cb.hasHit()) {
        out.distance = len;
        return out;
    }
    out.hit = true;
    out.distance = cb.m_closestHitFraction * len;
    out.normal = FromBt(cb.m_hitNormalWorld).normalized();
    return out;
}

// Moves only the Bullet object; the transform is written separately at the end of Move. An object
// without a broadphase handle has no box to update.
void PlaceAt(PhysicsWorld::Impl& m, ColliderProxy& self, Vector3 centre) {
    btTransform f(btQuaternion::getIdentity(), ToBt(centre));
    self.object->setWorldTransform(f);
    self.object->setInterpolationWorldTransform(f);
    if (self.object->getBroadphaseHandle()) m.dynamics.updateSingleAabb(self.object.get());
}

void CheckValue(bool ok, const CharacterController& cc, const char* field, float v, const char* rule) {
    if (!ok)
        throw std::invalid_argument("CharacterController on '" + cc.sceneObject().name + "': " + field + " " +
                                    std::to_string(v) + " " + rule);
}
}  // namespace

// Takes a displacement for this call, not a speed, and throws std::logic_error when the controller
// has no proxy or world. The returned flags combine what all three sweeps touched.
CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!proxy_ || !world_)
        throw std::logic_error("CharacterController.Move called on inactive controller '" +
                               sceneObject().name + "'");
    PhysicsWorld::Impl& m = world_->impl();
    m.SyncIn(false);
    ColliderProxy& self = *proxy_;
    float dt = Time::deltaTime();
    Transform& t = transform();
    Vector3 startPos = t.position();
    // The sweeps work on the capsule's centre, which can lie off the object's origin. The same
    // offset is subtracted again when the transform is written.
    Vector3 offset = t.rotation() * self.shape.offset;
    Vector3 c = startPos + offset;

    // Something may have been moved into us since the last move: step out of it first.
    for (int i = 0; i < 4; ++i) {
        // The contact test reads the Bullet object's own transform, so the object must be moved to
        // c before each pass.
        PlaceAt(m, self, c);
        PenetrationCallback pen(m, self);
        m.dynamics.contactTest(self.object.get(), pen);
        if (pen.deepest <= 1e-4f) break;
        // One pass resolves one overlap, so a corner between two walls needs more than one. The
        // extra gap leaves the capsule clear of the surface: a depth of 0.02 moves it 0.021.
        c += FromBt(pen.push) + FromBt(pen.push.normalized()) * kGap;
    }

    CollisionFlags flags = CollisionFlags::None;
    // Squared lengths avoid a square root. A shorter motion skips all three sweeps, so the flags
    // stay None and the controller counts as not grounded afterwards.
    if (motion.sqrMagnitude() >= minMoveDistance_ * minMoveDistance_) {
        Vector3 horizontal{motion.x, 0, motion.z};
        // At most one of these is above zero: a y of -0.2 gives rise 0 and fall 0.2.
        float rise = Mathf::Max(motion.y, 0.0f), fall = Mathf::Max(-motion.y, 0.0f);
        // Not while rising: a jump must not gain the step height on top.
        float stepUp =
            horizontal.sqrMagnitude() > 1e-12f && (isGrounded_ || motion.y <= 0) ? stepOffset_ : 0.0f;

        // Up: the requested rise plus room to climb a ledge.
        float stepRaised = 0;
        if (rise + stepUp > 0) {
            SweepResult r = Sweep(m, self, c, Vector3::up() * (rise + stepUp));
            // Stops just short of a ceiling: with 0.3 of step room and a hit at 0.2, the capsule
            // rises 0.199.
            float d = r.hit ? Mathf::Max(0.0f, r.distance - kGap) : rise + stepUp;
            c.y += d;
            // Reported only when the requested rise was cut short. A ceiling that merely limits
            // the step room is not a touch from above.
            if (r.hit && d < rise - 1e-5f) flags = flags | CollisionFlags::Above;
            // The part of the climb that was only step room; the downward sweep takes it back.
            stepRaised = Mathf::Max(0.0f, d - rise);
        }

        // Across: collide and slide along what we meet.
        Vector3 rest = horizontal;
        for (int i = 0; i < kSlideIterations && rest.sqrMagnitude() > 1e-12f; ++i) {
            SweepResult r = Sweep(m, self, c, rest);
            if (!r.hit) {
                c += rest;
                break;
            }
            float len = rest.magnitude();
            Vector3 dir = rest / len;
            float d = Mathf::Max(0.0f, r.distance - kGap);
            c += dir * d;
            flags = flags | CollisionFlags::Sides;
            // Flattening the normal keeps a slope from turning horizontal motion into vertical. A
            // surface facing straight up or down leaves nothing to slide along, so the loop ends.
            Vector3 n{r.normal.x, 0, r.normal.z};
            n = n.normalized();
            if (n == Vector3::zero()) break;
            Vector3 left = dir * (len - d);
            // Removes the part of the remaining motion that runs into the wall. With (1, 0, 1)
            // left and a normal of (-1, 0, 0), the dot product is -1 and (0, 0, 1) remains.
            rest = left - n * Vector3::Dot(left, n);
            rest.y = 0;
        }

        // Down: back from the step and the requested fall; the skin reaches a little further so
        // that standing on the ground counts as touching it.
        float down = stepRaised + fall;
        SweepResult r = Sweep(m, self, c, Vector3::down() * (down + skinWidth_));
        if (r.hit) {
            // The skin only detects ground and never pulls the capsule down. With down 0.3 and a
            // hit at 0.35, it drops 0.3 and the ground still counts as touched.
            c.y -= Mathf::Min(down, Mathf::Max(0.0f, r.distance - kGap));
            // Anything under the lower half counts as ground, edges included; slopes steeper than
            // the limit are walls to slide along.
            float slope = Vector3::Angle(r.normal, Vector3::up());
            if (r.normal.y > 0.01f) flags = flags | CollisionFlags::Below;
            // A 60 degree slope under a limit of 45, met after a step up, reports both Below and
            // Sides.
            if (slope > slopeLimit_ + 1e-3f && stepRaised > 0) flags = flags | CollisionFlags::Sides;
        } else {
            c.y -= down;
        }
    }

    t.SetPosition(c - offset);
    PlaceAt(m, self, c);
    // Read after SetPosition, so it records the version of the position just written, which the
    // Bullet object already matches.
    self.seenVersion = t.worldVersion();
    // Measured from the distance really covered, so a blocked move shows as slower than requested.
    // A zero frame time gives zero instead of a division by zero.
    velocity_ = dt > 0 ? (t.position() - startPos) / dt : Vector3::zero();
    isGrounded_ = HasFlag(flags, CollisionFlags::Below);
    flags_ = flags;
    return flags;
}

// Speed becomes displacement through the frame time. From rest with gravity -9.81 and a frame of
// 0.02, the fall speed becomes -0.196 and the drop about 0.004. Landing clears the fall speed, so
// walking off a ledge later starts a fresh fall.
bool CharacterController::SimpleMove(Vector3 speed) {
    float dt = Time::deltaTime();
    float g = world_ ? world_->gravity().y : -9.81f;
    fallSpeed_ += g * dt;
    Move(Vector3{speed.x, fallSpeed_, speed.z} * dt);
    if (isGrounded_) fallSpeed_ = 0;
    velocity_.y = isGrounded_ ? 0.0f : velocity_.y;
    return isGrounded_;
}

// The check comes before the assignment, so a refused value leaves the old one in place. Radius
// and height alter the collider's shape, so the world is told.
void CharacterController::SetRadius(float r) {
    CheckValue(std::isfinite(r) && r >= 0, *this, "radius", r, "must be finite and not negative");
    radius_ = r;
    ShapeChanged();
}
void CharacterController::SetHeight(float h) {
    CheckValue(std::isfinite(h) && h >= 0, *this, "height", h, "must be finite and not negative");
    height_ = h;
    ShapeChanged();
}
// Only Move reads this limit, so no shape update is needed. NaN fails both comparisons and is
// refused as well.
void CharacterController::SetSlopeLimit(float d) {
    CheckValue(d >= 0 && d <= 180, *this, "slopeLimit", d, "must be within 0-180 degrees");
    slopeLimit_ = d;
}
void CharacterController::SetStepOffset(float s) {
    CheckValue(std::isfinite(s) && s >= 0, *this, "stepOffset", s, "must be finite and not negative");
    stepOffset_ = s;
}
void CharacterController::SetSkinWidth(float s) {
    CheckValue(std::isfinite(s) && s >= 0, *this, "skinWidth", s, "must be finite and not negative");
    skinWidth_ = s;
}
void CharacterController::SetMinMoveDistance(float d) {
    CheckValue(std::isfinite(d) && d >= 0, *this, "minMoveDistance", d, "must be finite and not negative");
    minMoveDistance_ = d;
}

// Checks the stored fields again, since Reflect hands them to a visitor without going through the
// setters.
void CharacterController::ValidateSizes() const {
    CheckValue(std::isfinite(radius_) && radius_ >= 0, *this, "radius", radius_,
               "must be finite and not negative");
    CheckValue(std::isfinite(height_) && height_ >= 0, *this, "height", height_,
               "must be finite and not negative");
    CheckValue(slopeLimit_ >= 0 && slopeLimit_ <= 180, *this, "slopeLimit", slopeLimit_,
               "must be within 0-180 degrees");
    CheckValue(std::isfinite(stepOffset_) && stepOffset_ >= 0, *this, "stepOffset", stepOffset_,
               "must be finite and not negative");
    CheckValue(std::isfinite(skinWidth_) && skinWidth_ >= 0, *this, "skinWidth", skinWidth_,
               "must be finite and not negative");
}

// Axis 1 is y. The upright flag makes the shape ignore the object's rotation, though its offset
// from the origin still turns with the object.
ColliderShape CharacterController::LocalShape(Vector3 scale) const {
    ColliderShape s = CapsuleShape(radius_, height_, 1, center(), scale);
    s.upright = true;
    return s;
}

void CharacterController::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v.Field("radius", radius_);
    v.Field("height", height_);
    v.Field("slopeLimit", slopeLimit_);
    v.Field("stepOffset", stepOffset_);
    v.Field("skinWidth", skinWidth_);
    v.Field("minMoveDistance", minMoveDistance_);
}

}  // namespace engine
