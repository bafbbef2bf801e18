/*
 * Runs collision and rigid body simulation on Bullet and turns its contacts into behaviour
 * callbacks. Registered colliders and bodies get pooled proxies: a solid collider under a body
 * becomes part of that body's Bullet shape, while triggers, static colliders and character
 * controllers get collision objects of their own. A fixed step takes transforms and forces in,
 * simulates, settles sleeping, writes poses back, gathers contacts, compares them with the last
 * step's and sends the events. Callbacks come last because they may add, remove or move objects.
 * Ray casts share the first stage, without its forces.
 */
#include "engine/core/Guard.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/physics/detail/BulletMemory.h"

namespace engine {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::FromBt;
using detail::Motion;
using detail::ObjectInfo;
using detail::ToBt;

namespace {
// Bullet's memory is pooled from before its first allocation (see BulletMemory.h).
[[maybe_unused]] const bool kBulletPooled = detail::UseBulletMemoryPool();

// Room for a large level's colliders and bodies from the start, so that bricks and effects coming
// into play mid-level find proxies (and their lists) ready; past that they come in chunks. The
// largest shipped level has a little over 300 bodies in play at its peak.
constexpr size_t kColliderChunks = 24, kBodyChunks = 16;

// Colliders inside one body's compound shape: layers and per-pair ignoring are decided per child.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    // BuildShape stores the proxy as each shape's user pointer. A shape without one is let through
    // here; Gather asks PairAllowed again before it records a contact.
    auto* a = static_cast<const ColliderProxy*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderProxy*>(s1->getUserPointer());
    if (!a || !b || !a->world) return true;
    return a->world->PairAllowed(*a, *b);
}

// The collider is being switched off or its object (or one above it) is going inactive.
bool Leaving(const Collider& c) {
    if (!c.isActiveAndEnabled()) return true;
    // Covers the moment when an object further up is already inactive while the collider itself
    // still reports active.
    for (const Transform* t = c.transform().parent(); t; t = t->parent())
        if (!t->sceneObject().activeInHierarchy()) return true;
    return false;
}

// A child turned the same way as its body, to rounding.
bool Aligned(const Transform& body, const Transform& child) {
    // r is the child's rotation as seen from the body. The vector part of a unit quaternion has
    // the length of the sine of half the angle, so 1e-4 lets through about 0.0002 radians, or
    // 0.011 degrees. w is not looked at, so q and -q, which are the same rotation, both pass.
    Quaternion r = Quaternion::Inverse(body.rotation()) * child.rotation();
    constexpr float kEps = 1e-4f;  // half the angle, in radians
    return std::fabs(r.x) <= kEps && std::fabs(r.y) <= kEps && std::fabs(r.z) <= kEps;
}

// Compares the origin and then the three basis rows component by component. A shift of 0.00002 on
// one axis counts as a move, one of 0.000005 does not.
bool Moved(const btTransform& a, const btTransform& b) {
    constexpr float kEps = 1e-5f;
    auto differs = [](const btVector3& x, const btVector3& y) {
        btVector3 d = (x - y).absolute();
        return d.x() > kEps || d.y() > kEps || d.z() > kEps;
    };
    if (differs(a.getOrigin(), b.getOrigin())) return true;
    for (int r = 0; r < 3; ++r)
        if (differs(a.getBasis()[r], b.getBasis()[r])) return true;
    return false;
}

// Layers index layerMasks and serve as shift counts in 32-bit masks, so a value outside 0-31 has
// to be stopped before it gets to either.
void CheckLayer(int layer, const char* what) {
    if (layer < 0 || layer > 31)
        throw std::out_of_range(std::string(what) + " " + std::to_string(layer) +
                                " is outside the layers 0-31");
}

// Key and trigger flag together identify a touch: a pair that turns from solid to trigger ends one
// touch and begins another.
bool SameTouch(const PhysicsWorld::Impl::Touch& t, uint64_t key, bool trigger) {
    return t.key == key && t.trigger == trigger;
}
// The one order shared by the sort in Gather, the merge in Diff and the binary search in Dispatch;
// they have to agree. For equal keys the solid touch comes before the trigger touch.
template <class A, class B>
bool TouchLess(const A& a, const B& b) {
    return a.key < b.key || (a.key == b.key && a.trigger < b.trigger);
}

// These three tables are indexed by the trigger flag: 0 for collisions, 1 for triggers.
const char* kEnterNames[2] = {"OnCollisionEnter", "OnTriggerEnter"};
const char* kStayNames[2] = {"OnCollisionStay", "OnTriggerStay"};
const char* kExitNames[2] = {"OnCollisionExit", "OnTriggerExit"};
}  // namespace

namespace detail {
// Bullet asks this when it is about to form a pair, not at every step. After a change of layer,
// ignore entry or motion kind the pairs must therefore be refreshed, or the old answer stays in
// force. Objects without an ObjectInfo pair with nothing.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a =
        static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b =
        static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!a || !b) return false;
    return world.ObjectsMayPair(*a, *b);
}
}  // namespace detail

// ---- Impl: construction ---------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    // All layers collide at first. Bit n of layerMasks[k] is set while layers k and n collide, and
    // IgnoreLayerCollision keeps both rows in step.
    for (uint32_t& m : layerMasks) m = 0xFFFFFFFFu;
    dynamics.setGravity(ToBt(gravity));
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static objects never move unless we move them, and then we update their boxes ourselves.
    dynamics.setForceUpdateAllAabbs(false);
    // These callbacks are Bullet globals shared by all worlds, which is why ChildPairAllowed finds
    // its world through the proxy.
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    // Reserved before the pools are grown, so that the pushes below do not reallocate the free
    // lists.
    freeColliders.reserve(kColliderChunks * kProxyChunk);
    freeBodies.reserve(kBodyChunks * kProxyChunk);
    for (size_t i = 0; i < kColliderChunks; ++i) GrowColliders();
    for (size_t i = 0; i < kBodyChunks; ++i) GrowBodies();
}

PhysicsWorld::Impl::~Impl() {
    // The objects leave the Bullet world while the proxies that own them still exist. Going from
    // the back keeps the index valid as the array shrinks.
    auto& objs = dynamics.getCollisionObjectArray();
    for (int i = objs.size() - 1; i >= 0; --i) dynamics.removeCollisionObject(objs[i]);
}

bool PhysicsWorld::Impl::ObjectsMayPair(const ObjectInfo& a, const ObjectInfo& b) const {
    // Parts of one body never meet, a trigger riding on it and its own solids included. The null
    // test keeps two colliders without a body from counting as the same one.
    if (a.body && a.body == b.body) return false;
    // For example, a kinematic trigger pairs with a static solid, but a kinematic solid standing
    // on a static floor makes no pair and so no contact.
    if (a.motion != Motion::Dynamic && b.motion != Motion::Dynamic) {
        // Without a simulated body only triggers report anything, and two static objects never do.
        if (!a.trigger && !b.trigger) return false;
        if (a.motion == Motion::Static && b.motion == Motion::Static) return false;
    }
    if (a.collider && b.collider) return PairAllowed(*a.collider, *b.collider);
    return true;  // compound shapes: decided per child
}

// Each chunk is an allocation of its own, so growing the pool does not move proxies that are
// already handed out and pointed to.
void PhysicsWorld::Impl::GrowColliders() {
    colliderPool.push_back(std::make_unique<ColliderProxy[]>(kProxyChunk));
    ColliderProxy* chunk = colliderPool.back().get();
    // Pushed in reverse, because the free list is taken from the back: the chunk is then handed
    // out from index 0 upwards.
    for (size_t i = kProxyChunk; i-- > 0;) {
        chunk[i].receivers.list.reserve(8);  // objects rarely carry more behaviours
        freeColliders.push_back(&chunk[i]);
    }
}

// The lists reserved here keep their capacity when a body is returned, as they are merely cleared,
// so a reused proxy allocates again only when it outgrows them.
void PhysicsWorld::Impl::GrowBodies() {
    bodyPool.push_back(std::make_unique<BodyProxy[]>(kProxyChunk));
    BodyProxy* chunk = bodyPool.back().get();
    for (size_t i = kProxyChunk; i-- > 0;) {
        chunk[i].solids.reserve(4);
        chunk[i].triggers.reserve(2);
        freeBodies.push_back(&chunk[i]);
    }
}

// A reused proxy still carries fields of its last life, such as its Bullet shape and perhaps its
// object. Register and Attach have to fill it in again.
ColliderProxy* PhysicsWorld::Impl::NewCollider() {
    if (freeColliders.empty()) GrowColliders();
    ColliderProxy* p = freeColliders.back();
    freeColliders.pop_back();
    return p;
}

// A reused body proxy keeps its btRigidBody; Register resets the lists, the info and the
// velocities.
BodyProxy* PhysicsWorld::Impl::NewBody() {
    if (freeBodies.empty()) GrowBodies();
    BodyProxy* b = freeBodies.back();
    freeBodies.pop_back();
    return b;
}

// Starts at the collider's own object and climbs, so the nearest registered body wins. A Rigidbody
// without a proxy is passed over and the search goes on above it.
BodyProxy* PhysicsWorld::Impl::FindBodyFor(Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (auto* rb = t->sceneObject().GetComponent<Rigidbody>(); rb && rb->proxy_) return rb->proxy_;
    return nullptr;
}

// An object of the collider's own is preferred to its body's. Null when it has neither, so callers
// must be ready for that.
btCollisionObject* PhysicsWorld::Impl::ObjectOf(const ColliderProxy& p) const {
    if (p.object) return p.object.get();
    return p.body ? p.body->body.get() : nullptr;
}

// An object with a single collider names its proxy directly and the index is ignored. For a
// compound the index is the position in solids, because RebuildBody adds the child shapes in that
// order; changing the list without a rebuild would credit contacts to the wrong collider.
ColliderProxy* PhysicsWorld::Impl::ResolveChild(const ObjectInfo& info, int index) const {
    if (info.collider) return info.collider;
    if (!info.body || index < 0 || index >= static_cast<int>(info.body->solids.size())) return nullptr;
    return info.body->solids[static_cast<size_t>(index)];
}

// ---- Impl: shapes and objects ---------------------------------------------------------------------

namespace {
// A quarter of the thinnest half extent, kept within 0.0001 and 0.04. Half extents of 0.5, 0.1 and
// 0.5 give 0.025; once the thinnest is 0.16 or more the margin stays at 0.04.
float BoxMargin(Vector3 h) {
    float m = Mathf::Min(h.x, Mathf::Min(h.y, h.z));
    return Mathf::Clamp(m * 0.25f, 0.0001f, 0.04f);
}
// Raises each component separately, so a box that is flat along one axis keeps its other two
// sizes.
Vector3 AtLeast(Vector3 v, float m) {
    return {Mathf::Max(v.x, m), Mathf::Max(v.y, m), Mathf::Max(v.z, m)};
}
}  // namespace

// Makes p.btShape match p.shape, keeping the existing Bullet shape when it has the right kind and
// can be resized. Otherwise the old shape is destroyed here, and whatever Bullet object used it
// must be given the new one afterwards.
void PhysicsWorld::Impl::BuildShape(ColliderProxy& p) {
    const ColliderShape& s = p.shape;
    auto kindOf = [](const btCollisionShape* sh) {
        switch (sh->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                return ColliderShape::Kind::Box;
            case SPHERE_SHAPE_PROXYTYPE:
                return ColliderShape::Kind::Sphere;
            default:
                return ColliderShape::Kind::Capsule;
        }
    };
    // A kept shape already has its user pointer, because it stays with the proxy it was made for.
    if (p.btShape && kindOf(p.btShape.get()) == s.kind && RefreshShape(p)) return;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // The size of 1 is a placeholder; RefreshShape sets the real one below.
            p.btShape = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
            break;
        case ColliderShape::Kind::Sphere:
            p.btShape = std::make_unique<btSphereShape>(1.0f);
            break;
        case ColliderShape::Kind::Capsule:
            break;
    }
    if (s.kind == ColliderShape::Kind::Capsule) {
        // Bullet takes the whole distance between the cap centres, hence the doubling. A capsule
        // of radius 0.5 and total height 2 has a halfSegment of 0.5 and an h of 1.
        float r = Mathf::Max(s.radius, 0.0001f), h = 2.0f * s.halfSegment;
        if (s.axis == 0)
            p.btShape = std::make_unique<btCapsuleShapeX>(r, h);
        else if (s.axis == 2)
            p.btShape = std::make_unique<btCapsuleShapeZ>(r, h);
        else
            p.btShape = std::make_unique<btCapsuleShape>(r, h);
    } else {
        RefreshShape(p);
    }
    p.btShape->setUserPointer(&p);
}

// Writes p.shape into the existing Bullet shape, which must already be of that kind. Boxes and
// spheres can be resized and return true. A capsule is only compared: false means that its size or
// axis differs and the caller has to build a new one.
bool PhysicsWorld::Impl::RefreshShape(ColliderProxy& p) {
    const ColliderShape& s = p.shape;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            auto* box = static_cast<btBoxShape*>(p.btShape.get());
            Vector3 h = AtLeast(s.halfExtents, 0.0001f);
            float margin = BoxMargin(h);
            // The margin goes first because setMargin adjusts the stored dimensions itself. Those
            // dimensions leave out the margin: a half extent of 0.5 with a margin of 0.04 is
            // stored as 0.46, and the outer size stays 0.5.
            box->setMargin(margin);
            box->setImplicitShapeDimensions(ToBt(h) - btVector3(margin, margin, margin));
            return true;
        }
        case ColliderShape::Kind::Sphere:
            static_cast<btSphereShape*>(p.btShape.get())->setUnscaledRadius(Mathf::Max(s.radius, 0.0001f));
            return true;
        case ColliderShape::Kind::Capsule: {
            auto* cap = static_cast<btCapsuleShape*>(p.btShape.get());
            return cap->getUpAxis() == s.axis &&
                   std::fabs(cap->getRadius() - Mathf::Max(s.radius, 0.0001f)) < 1e-6f &&
                   std::fabs(cap->getHalfHeight() - s.halfSegment) < 1e-6f;
        }
    }
    return false;
}

// Moves a standalone collider's object to its transform. The offset turns with the object even
// when the shape itself stays upright.
void PhysicsWorld::Impl::PlaceObject(ColliderProxy& p) {
    const Transform& t = *p.transform;
    Quaternion rot = t.rotation();
    btTransform f(p.shape.upright ? btQuaternion::getIdentity() : ToBt(rot),
                  ToBt(t.position() + rot * p.shape.offset));
    p.object->setWorldTransform(f);
    p.object->setInterpolationWorldTransform(f);
    // While Attach is running the object is not in the world yet, and adding it works out its box.
    if (p.object->getBroadphaseHandle()) dynamics.updateSingleAabb(p.object.get());
    // Whatever sleeps beside it must see it move: a moved object is awake for the next step (a
    // static one only for that step).
    if (p.info.motion != Motion::Static) {
        p.object->activate(true);
    } else if (!p.woken) {
        p.object->forceActivationState(ACTIVE_TAG);
        // The flag keeps a static that moves several times before a step from being listed twice;
        // SettleActivation clears it.
        p.woken = true;
        wokenStatics.push_back(&p);
    }
}

// Bullet keeps a body's origin at its centre of mass, so the object's pose is shifted by comLocal,
// turned with the object. An unrotated object at (0, 1, 0) with a comLocal of (0, 0.5, 0) has its
// body at (0, 1.5, 0).
btTransform PhysicsWorld::Impl::BodyFrame(const BodyProxy& b) const {
    Quaternion rot = b.transform->rotation();
    return btTransform(ToBt(rot), ToBt(b.transform->position() + rot * b.comLocal));
}

// Builds the Bullet side of a registered collider from its current transform and settings. The
// proxy must be detached, or it would end up in its body's list twice. It either joins a body's
// shape and returns early, or gets an object of its own.
void PhysicsWorld::Impl::Attach(ColliderProxy& p) {
    p.receivers.self = nullptr;  // its body may have changed
    p.shape = p.collider->WorldShape();
    p.trigger = p.collider->isTrigger();
    p.layer = p.collider->sceneObject().layer;
    BuildShape(p);
    // A character controller never joins a body, even when one sits above it in the hierarchy.
    BodyProxy* b = p.controller ? nullptr : FindBodyFor(*p.collider);
    p.body = b;
    p.childIndex = -1;
    // The pose is taken in now, so the next SyncIn must not treat it as a fresh move.
    p.seenVersion = p.transform->worldVersion();
    if (b && !p.trigger) {
        // Part of the body's shape. A pooled proxy may still own the object of an earlier life as
        // a static collider or a trigger; left in place it would stand in for the body when pairs
        // are refreshed, so an ignore set while touching would never let go.
        p.object.reset();
        p.standalone = false;
        b->solids.push_back(&p);
        RebuildBody(*b);
        return;
    }
    if (!p.object) p.object = std::make_unique<btCollisionObject>();
    p.standalone = true;
    btCollisionObject& o = *p.object;
    o.setCollisionShape(p.btShape.get());
    o.setUserPointer(&p.info);
    p.info.collider = &p;
    p.info.body = b;
    p.info.trigger = p.trigger;
    int flags = 0;
    if (b) {
        // To Bullet a trigger riding on a body is kinematic whatever the body is, since
        // PlaceObject moves it and not the solver. info.motion still records the body's own kind,
        // because the pair filter goes by that.
        p.info.motion = b->rb->isKinematic() ? Motion::Kinematic : Motion::Dynamic;
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        b->triggers.push_back(&p);
    } else if (p.controller) {
        p.info.motion = Motion::Kinematic;
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        p.info.motion = Motion::Static;
        flags = btCollisionObject::CF_STATIC_OBJECT;
    }
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static objects sleep so that sleeping bodies resting on them cost nothing; a trigger riding
    // on a body sleeps and wakes with it; character movers stay awake.
    o.forceActivationState(p.info.motion == Motion::Static ? ISLAND_SLEEPING
                           : p.controller                  ? DISABLE_DEACTIVATION
                                                           : ACTIVE_TAG);
    p.woken = false;
    PlaceObject(p);
    // Group and mask have all bits set: which pairs may form is left to PairFilter.
    dynamics.addCollisionObject(&o, -1, -1);
}

// Takes the collider out of Bullet but keeps its shape and object for the next Attach. Touches in
// progress are left alone; Unregister ends them through EndPairsOf.
void PhysicsWorld::Impl::Detach(ColliderProxy& p) {
    if (p.object && p.object->getBroadphaseHandle()) dynamics.removeCollisionObject(p.object.get());
    if (BodyProxy* b = p.body) {
        p.body = nullptr;
        // p.trigger is the value taken at Attach, not the collider's present setting. A collider
        // whose setting has just changed is thus still looked for in the list it was put into.
        auto& list = p.trigger ? b->triggers : b->solids;
        auto it = std::find(list.begin(), list.end(), &p);
        bool solid = &list == &b->solids;
        if (it != list.end()) list.erase(it);
        // The body's shape, centre and inertia all come from its solids. Triggers add nothing to
        // them, so losing one needs no rebuild.
        if (solid) RebuildBody(*b);
    }
    p.childIndex = -1;
    p.standalone = false;
}

// Does nothing for a body that is not in the world, so RebuildBody can call it the first time
// round as well.
void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyProxy& b) {
    if (!b.inWorld) return;
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld) return;
    dynamics.addRigidBody(b.body.get(), -1, -1);
    b.inWorld = true;
    // Bullet puts a body without mass (ours when kinematic) to sleep as it is added and never
    // looks at it again: it starts awake here and SettleActivation puts it to sleep once still.
    if (b.rb->isKinematic_) {
        b.body->forceActivationState(ACTIVE_TAG);
        b.stillTime = 0;
    }
}

// Works out shape, centre and mass from the body's solids and puts the body back at its transform.
// Leaving and re-entering the world drops its pairs and contact points, which is why SyncIn tries
// cheaper updates first. A body without solids keeps the empty shape and a centre at its object's
// origin.
void PhysicsWorld::Impl::RebuildBody(BodyProxy& b) {
    if (!b.body) return;  // still being registered
    RemoveBodyFromWorld(b);
    const Transform& t = *b.transform;
    Vector3 objPos = t.position();
    Quaternion objRot = t.rotation(), inv = Quaternion::Inverse(objRot);
    b.info.collider = nullptr;
    btCollisionShape* shape = &b.empty;
    b.comLocal = Vector3::zero();
    // The one solid sits on the body's own object: its shape serves directly, and its scaled
    // offset is the centre of mass.
    if (b.solids.size() == 1 && b.solids[0]->transform == b.transform) {
        ColliderProxy& only = *b.solids[0];
        shape = only.btShape.get();
        b.comLocal = only.shape.offset;
        b.info.collider = &only;
        only.childIndex = 0;
    } else if (b.solids.size() == 1 && Aligned(t, *b.solids[0]->transform)) {
        // One collider on a child turned like the body (a brick's solid): its shape is the body's,
        // placed at the child. A compound of one would cost a compound pair (and allocations) for
        // every contact.
        ColliderProxy& only = *b.solids[0];
        const Transform& ct = *only.transform;
        shape = only.btShape.get();
        // The child's centre in the body's frame: the world difference turned back by the body's
        // rotation. With the body at x = 2 and the centre at x = 3, both unrotated, it is (1, 0,
        // 0).
        b.comLocal = inv * (ct.position() + ct.rotation() * only.shape.offset - objPos);
        b.info.collider = &only;
        only.childIndex = 0;
    } else if (!b.solids.empty()) {
        if (!b.compound)
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        // A compound from an earlier build is emptied and reused, so that child i matches
        // solids[i] again.
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        Vector3 sum;
        for (ColliderProxy* c : b.solids) {
            const Transform& ct = *c->transform;
            sum += inv * (ct.position() + ct.rotation() * c->shape.offset - objPos);
        }
        // The plain average of the collider centres, whatever their sizes. Centres at x = 0 and x
        // = 2 put the centre of mass at 1, and the children then sit at -1 and +1.
        b.comLocal = sum / static_cast<float>(b.solids.size());
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderProxy& c = *b.solids[i];
            const Transform& ct = *c.transform;
            Vector3 rel = inv * (ct.position() + ct.rotation() * c.shape.offset - objPos) - b.comLocal;
            // Kept so that SyncIn can tell whether the child has really moved relative to the
            // body.
            c.localToBody = btTransform(ToBt(inv * ct.rotation()), ToBt(rel));
            c.childIndex = static_cast<int>(i);
            b.compound->addChildShape(c.localToBody, c.btShape.get());
        }
        shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);
    b.info.body = &b;
    b.info.trigger = false;
    b.body->setUserPointer(&b.info);
    // Comes after setCollisionShape because the inertia is computed from the shape. The body is
    // added to the world last, once shape, mass and pose are all in place.
    ApplyBodySettings(b);
    btTransform f = BodyFrame(b);
    b.body->setWorldTransform(f);
    b.body->setInterpolationWorldTransform(f);
    b.seenVersion = t.worldVersion();
    AddBodyToWorld(b);
}

// Copies mass, drag, gravity and constraints from the Rigidbody into Bullet without leaving the
// world, so the body's own pairs survive. The shape must be set beforehand.
void PhysicsWorld::Impl::ApplyBodySettings(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool kinematic = rb.isKinematic_;
    // Both bits are cleared first, so a body that was kinematic does not stay so after turning
    // dynamic.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Without this flag Bullet would put the world's gravity on the body whenever it is added,
    // whatever useGravity says.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    btVector3 inertia(0, 0, 0);
    if (kinematic) {
        // A mass of 0 means immovable to the solver: a kinematic body pushes others and is not
        // pushed back.
        body.setMassProps(0, inertia);
    } else {
        btCollisionShape* shape = body.getCollisionShape();
        if (shape == &b.empty)
            inertia =
                btVector3(1, 1, 1) * (0.1f * rb.mass_);  // a body without colliders turns like a small ball
        else
            shape->calculateLocalInertia(rb.mass_, inertia);
        body.setMassProps(rb.mass_, inertia);
    }
    body.updateInertiaTensor();
    // Drag divides velocity by (1 + drag * dt) each step; Bullet wants a fraction lost per second.
    float dt = TimeOf(world).fixedDeltaTime > 0 ? TimeOf(world).fixedDeltaTime : 0.02f;
    // With a dt of 0.02 and a drag of 5 a step keeps 1 / 1.1 = 0.909 of the velocity. Over 50
    // steps that leaves 0.0085, so the damping is 0.9915. Bullet raises 1 - damping to the power
    // dt at each step and arrives at 0.909 again.
    auto damping = [dt](float drag) {
        float keep = 1.0f / (1.0f + drag * dt);
        return Mathf::Clamp01(1.0f - std::pow(keep, 1.0f / dt));
    };
    body.setDamping(damping(rb.drag_), damping(rb.angularDrag_));
    body.setGravity(rb.useGravity_ && !kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    auto c = rb.constraints();
    // A factor of 0 keeps forces and impulses from changing the velocity along that axis. It does
    // not take away velocity that is already there.
    body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    // Kinematic bodies sleep like the others once they have not moved for a while (bricks waiting
    // in holders and on steps), and wake when moved.
    Motion m = kinematic ? Motion::Kinematic : Motion::Dynamic;
    // A dynamic body that stays dynamic is not woken here, so a sleeping one sleeps on through a
    // change of drag, for instance.
    if (kinematic || b.info.motion != m || body.getActivationState() == DISABLE_DEACTIVATION) {
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        b.stillTime = 0;
    }
    // Must be read before info.motion is overwritten on the next line.
    bool motionChanged = b.info.motion != m;
    b.info.motion = m;
    // The pair filter judges a riding trigger by its body's kind. When the kind changes, pairs
    // made under the old one have to be decided again.
    for (ColliderProxy* t : b.triggers) {
        t->info.motion = m;
        if (motionChanged && t->object && t->object->getBroadphaseHandle())
            dynamics.refreshBroadphaseProxy(t->object.get());
    }
}

// Gives the object a new broadphase entry, so all its pairs are dropped and found again through
// PairFilter. An object that is null or not in the world is left alone.
void PhysicsWorld::Impl::RefreshPairsOf(btCollisionObject* o) {
    if (o && o->getBroadphaseHandle()) dynamics.refreshBroadphaseProxy(o);
}

// Decides a single pair afresh and leaves the other pairs of both objects alone. Two colliders of
// the same body give a == b, and there is no pair to refresh.
void PhysicsWorld::Impl::RefreshPair(btCollisionObject* a, btCollisionObject* b) {
    if (!a || !b || a == b) return;
    btBroadphaseProxy* pa = a->getBroadphaseHandle();
    btBroadphaseProxy* pb = b->getBroadphaseHandle();
    if (!pa || !pb) return;
    btOverlappingPairCache* cache = dynamics.getPairCache();
    // Dropping the pair drops its contact points; adding it back (when the filter allows) lets the
    // next step decide afresh.
    cache->removeOverlappingPair(pa, pb, &dispatcher);
    // The pair is put back only if the boxes overlap now. Objects further apart are paired by the
    // broadphase when they meet.
    if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
        cache->addOverlappingPair(pa, pb);
}

// ---- Impl: stepping -------------------------------------------------------------------------------

void PhysicsWorld::Impl::SyncIn(bool applyForces) {
    // These colliders lost their body while their object was going inactive. One is attached only
    // if its proxy still belongs to a registered collider and is neither on a body nor in the
    // world: it may have been unregistered since, or even reused and attached already.
    if (!parkedRiders.empty()) {
        for (ColliderProxy* p : parkedRiders)
            if (p->collider && p->collider->proxy_ == p && !p->body &&
                !(p->object && p->object->getBroadphaseHandle()))
                Attach(*p);
        parkedRiders.clear();
    }
    // Ray casts come many times a frame, mostly with nothing moved in between. Layers are read
    // live by the queries and taken into the pairs at the next step.
    const uint64_t change = Transform::changeCount();
    // A step goes on even when nothing has moved, since forces, pending moves and layer changes
    // still have to be taken in.
    if (!applyForces && change == syncedChange) return;
    syncedChange = change;
    for (BodyProxy* b : bodies) {
        Rigidbody& rb = *b->rb;
        btRigidBody& body = *b->body;
        uint64_t v = b->transform->worldVersion();
        // Something other than SyncOut has moved the transform, so the body is placed there.
        // Setting both poses keeps the jump from being read as velocity.
        if (v != b->seenVersion) {
            btTransform f = BodyFrame(*b);
            body.setWorldTransform(f);
            body.setInterpolationWorldTransform(f);
            body.activate(true);
            b->stillTime = 0;
            dynamics.updateSingleAabb(&body);
            b->seenVersion = v;
        }
        if (!applyForces) continue;
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            // If only a position or only a rotation was asked for, the other half comes from the
            // transform.
            Quaternion rot = rb.hasMoveRotation_ ? rb.moveRotation_.normalized() : b->transform->rotation();
            Vector3 pos = rb.hasMovePosition_ ? rb.movePosition_ : b->transform->position();
            btTransform f(ToBt(rot), ToBt(pos + rot * b->comLocal));
            body.setWorldTransform(f);
            // A kinematic body keeps its old interpolation pose so that Bullet derives its velocity
            // (and pushes what it meets); a dynamic body is placed.
            if (!rb.isKinematic_) body.setInterpolationWorldTransform(f);
            body.activate(true);
            b->stillTime = 0;
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            // Tells SyncOut to write this pose to the transform; it skips kinematic bodies that
            // were not moved by a request.
            b->kinematicMoved = rb.isKinematic_;
        }
        if (!rb.isKinematic_) {
            bool any = false;
            if (rb.force_ != Vector3::zero()) body.applyCentralForce(ToBt(rb.force_)), any = true;
            // A velocity change becomes an impulse by multiplying with the mass. A change of 3 on
            // a mass of 2 is an impulse of 6, which Bullet divides by the mass again.
            if (rb.impulse_ != Vector3::zero() || rb.velocityChange_ != Vector3::zero())
                body.applyCentralImpulse(ToBt(rb.impulse_ + rb.velocityChange_ * rb.mass_)), any = true;
            if (rb.torque_ != Vector3::zero()) body.applyTorque(ToBt(rb.torque_)), any = true;
            if (rb.angularImpulse_ != Vector3::zero())
                body.applyTorqueImpulse(ToBt(rb.angularImpulse_)), any = true;
            // Added straight to the velocity, so the inertia plays no part. setAngularVelocity
            // does not apply the angular factor, so frozen axes are masked by hand.
            if (rb.angularVelocityChange_ != Vector3::zero())
                body.setAngularVelocity(body.getAngularVelocity() +
                                        ToBt(rb.angularVelocityChange_) * body.getAngularFactor()),
                    any = true;
            if (any) body.activate(true);
        }
        // Cleared for kinematic bodies too, so that forces collected in that state are not let
        // loose when the body turns dynamic.
        rb.force_ = rb.impulse_ = rb.velocityChange_ = rb.torque_ = rb.angularImpulse_ =
            rb.angularVelocityChange_ = Vector3::zero();
    }
    for (ColliderProxy* p : colliders) {
        int layer = p->collider->sceneObject().layer;
        if (applyForces && layer != p->layer) {
            if (layer < 0 || layer > 31) {
                LogError(p->collider->ToString() + ": layer " + std::to_string(layer) +
                         " is outside 0-31; keeping layer " + std::to_string(p->layer));
                // Putting the old layer back also means the error is logged once and not at every
                // step.
                p->collider->sceneObject().layer = p->layer;
            } else {
                p->layer = layer;
                RefreshPairsOf(ObjectOf(*p));
            }
        }
        uint64_t v = p->transform->worldVersion();
        if (v == p->seenVersion) continue;
        p->seenVersion = v;
        ColliderShape s = p->collider->WorldShape();
        // Sizes and offset are already scaled, so a change of scale shows up here, while a plain
        // move or turn changes neither.
        bool sized = s.halfExtents != p->shape.halfExtents || s.radius != p->shape.radius ||
                     s.halfSegment != p->shape.halfSegment;
        bool moved = s.offset != p->shape.offset;
        if (sized || moved) {
            p->shape = s;
            bool inPlace = RefreshShape(*p);
            if (p->standalone) {
                // Only a capsule gets here. The object leaves the world while its shape is
                // exchanged, because BuildShape destroys the old one.
                if (!inPlace) {
                    bool inWorld = p->object->getBroadphaseHandle() != nullptr;
                    if (inWorld) dynamics.removeCollisionObject(p->object.get());
                    BuildShape(*p);
                    p->object->setCollisionShape(p->btShape.get());
                    if (inWorld) dynamics.addCollisionObject(p->object.get(), -1, -1);
                }
            } else if (p->body) {
                BodyProxy& b = *p->body;
                if (!inPlace) BuildShape(*p);
                // The body can keep its pairs if the shape was resized in place and its centre has
                // not shifted, because comLocal still holds then. On the body's own object
                // comparing the offset is enough; on a child the centre has to be worked out.
                if (inPlace && b.info.collider == p && (p->transform == b.transform ? !moved : SameCentre(b, *p))) {
                    // Only the size changed on a body's own shape: new mass properties will do.
                    ApplyBodySettings(b);
                    dynamics.updateSingleAabb(b.body.get());
                } else if (inPlace && b.compound && b.solids.size() == 1 && SameCentre(b, *p)) {
                    // The one collider of a compound (it sits on a child object: a brick's solid
                    // while the brick grows or shrinks) changed size where it is: its bounds in
                    // the compound and the mass properties are refreshed, the pairs are kept.
                    b.compound->updateChildTransform(0, p->localToBody, true);
                    ApplyBodySettings(b);
                    dynamics.updateSingleAabb(b.body.get());
                } else {
                    RebuildBody(b);
                }
                // A body's collider is finished here. A standalone one falls through and is placed
                // again, which updates its box to the new size.
                continue;
            }
        }
        if (p->standalone) {
            PlaceObject(*p);
        } else if (p->body && p->transform != p->body->transform && p->body->info.collider == p) {
            // The body's one collider, on a child: moved or turned relative to the body, the body
            // is rebuilt (to a compound if the child no longer turns with it).
            BodyProxy& b = *p->body;
            // If centre and alignment still match, the child was merely carried along by its body
            // and nothing has to be done.
            if (!SameCentre(b, *p) || !Aligned(*b.transform, *p->transform)) RebuildBody(b);
        } else if (p->body && p->body->compound && p->body->body->getCollisionShape() == p->body->compound.get() && p->transform != p->body->transform) {
            // A child collider moved relative to its body (an animated limb, a re-parented part).
            BodyProxy& b = *p->body;
            const Transform& bt = *b.transform;
            Quaternion inv = Quaternion::Inverse(bt.rotation());
            const Transform& ct = *p->transform;
            // The same sum as in RebuildBody, but with the present comLocal: the centre of mass
            // does not follow a moving child until the body is next rebuilt.
            Vector3 rel =
                inv * (ct.position() + ct.rotation() * p->shape.offset - bt.position()) - b.comLocal;
            btTransform local(ToBt(inv * ct.rotation()), ToBt(rel));
            // Carried along with its body, a child comes out a rounding error away from where it
            // was; taking that in would make the compound rebuild its child pairs every step.
            if (Moved(local, p->localToBody)) {
                p->localToBody = local;
                b.compound->updateChildTransform(p->childIndex, local, true);
                // The body's bounds change with its shape, and what sleeps against it must see it.
                dynamics.updateSingleAabb(b.body.get());
                b.body->activate(true);
            }
        }
    }
}

void PhysicsWorld::Impl::SettleActivation(float dt) {
    // These statics were awake for the step just taken and now go back to sleep. The proxy may
    // have been detached or put to another use since it was listed, so its present state is
    // checked first.
    for (ColliderProxy* p : wokenStatics)
        if (p->woken) {
            p->woken = false;
            if (p->standalone && p->info.motion == Motion::Static) p->object->forceActivationState(ISLAND_SLEEPING);
        }
    wokenStatics.clear();
    for (BodyProxy* b : bodies) {
        // Kinematic bodies sleep after resting as long as Bullet lets dynamic ones rest.
        if (b->inWorld && b->rb->isKinematic_ && b->body->isActive() && b->body->getActivationState() != DISABLE_DEACTIVATION) {
            // gDeactivationTime is a Bullet global, 2 seconds by default. With steps of 0.02 that
            // is about 100 steps without a move; a move sets stillTime back to 0.
            b->stillTime += dt;
            if (b->stillTime > gDeactivationTime) b->body->forceActivationState(ISLAND_SLEEPING);
        }
        if (b->triggers.empty()) continue;
        // Read after the kinematic check above, so triggers follow a body that has just fallen
        // asleep within the same step.
        bool active = b->body->isActive();
        for (ColliderProxy* t : b->triggers)
            if (t->object->isActive() != active) t->object->forceActivationState(active ? ACTIVE_TAG : ISLAND_SLEEPING);
    }
}

// Tells whether the collider's centre, in the body's frame, is still where comLocal puts it, to
// 1e-5 on each axis. This makes sense for a body with one solid; with several, comLocal is their
// average.
bool PhysicsWorld::Impl::SameCentre(const BodyProxy& b, const ColliderProxy& p) const {
    const Transform& bt = *b.transform;
    const Transform& ct = *p.transform;
    Vector3 centre = Quaternion::Inverse(bt.rotation()) * (ct.position() + ct.rotation() * p.shape.offset - bt.position());
    Vector3 d = centre - b.comLocal;
    constexpr float kEps = 1e-5f;
    return std::fabs(d.x) <= kEps && std::fabs(d.y) <= kEps && std::fabs(d.z) <= kEps;
}

// Writes the simulated poses back to the transforms. Sleeping dynamic bodies are skipped, so their
// transform versions stay as they are and later syncs have nothing to do for them.
void PhysicsWorld::Impl::SyncOut() {
    for (BodyProxy* b : bodies) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        bool kinematic = b->rb->isKinematic_;
        if (kinematic ? !b->kinematicMoved : !body.isActive()) continue;
        b->kinematicMoved = false;
        const btTransform& f = body.getWorldTransform();
        Quaternion rot = FromBt(f.getRotation());
        // The reverse of BodyFrame, using the new rotation. A body at (0, 1.5, 0), unrotated and
        // with a comLocal of (0, 0.5, 0), puts its object at (0, 1, 0).
        b->transform->SetPositionAndRotation(FromBt(f.getOrigin()) - rot * b->comLocal, rot);
        // Marks this write as seen. Otherwise the next SyncIn would take it for a move from
        // outside and wake the body again.
        b->seenVersion = b->transform->worldVersion();
    }
}

// Turns Bullet's manifolds into a sorted list of touching collider pairs. Each entry refers to a
// run in points by its first index and count, so entries can be sorted while the points stay where
// they are.
void PhysicsWorld::Impl::Gather() {
    current.clear();
    points.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        // A manifold can outlive its points while the two boxes still overlap; that is not a
        // touch.
        if (np == 0) continue;
        auto* i0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
        auto* i1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
        if (!i0 || !i1) continue;
        bool trigger = i0->trigger || i1->trigger;
        if (i0->collider && i1->collider) {
            // One collider on each side (no compound): every point is the same pair, so the pair
            // is looked up once, and a trigger pair needs only its first touching point.
            ColliderProxy* c0 = i0->collider;
            ColliderProxy* c1 = i1->collider;
            if (c0 == c1 || !PairAllowed(*c0, *c1)) continue;
            // The collider with the lower id becomes a, so a pair looks the same whichever way
            // round Bullet lists it. For ids 7 and 3, a is 3 and b is 7, and the normal is turned
            // to match.
            const bool swap = c0->id > c1->id;
            ColliderProxy* a = swap ? c1 : c0;
            ColliderProxy* b = swap ? c0 : c1;
            const uint64_t key = PairKey(a->id, b->id);
            Current* c = nullptr;
            for (int k = 0; k < np; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // Bullet also keeps points that are still slightly apart. Only a distance of 0 or
                // less counts as touching.
                if (pt.getDistance() > 0) continue;
                if (!c) {
                    if (current.empty() || current.back().key != key || current.back().trigger != trigger)
                        current.push_back({key, trigger, a, b, static_cast<uint32_t>(points.size()), 0});
                    c = &current.back();
                    if (trigger) break;
                }
                if (c->firstPoint + c->pointCount != points.size()) break;  // interleaved: keep the first run
                Vector3 normal = FromBt(pt.m_normalWorldOnB);                 // from body 1 towards body 0
                if (swap) normal = -normal;
                points.push_back({FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), normal,
                                  pt.getDistance()});
                ++c->pointCount;
            }
            continue;
        }
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > 0) continue;
            // At least one side is a compound here. Its points can belong to different children,
            // so colliders and pair are worked out for each point.
            ColliderProxy* c0 = ResolveChild(*i0, pt.m_index0);
            ColliderProxy* c1 = ResolveChild(*i1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !PairAllowed(*c0, *c1)) continue;
            bool swap = c0->id > c1->id;
            ColliderProxy* a = swap ? c1 : c0;
            ColliderProxy* b = swap ? c0 : c1;
            uint64_t key = PairKey(a->id, b->id);
            if (current.empty() || current.back().key != key || current.back().trigger != trigger)
                current.push_back({key, trigger, a, b, static_cast<uint32_t>(points.size()), 0});
            // For a trigger the entry alone is enough: trigger callbacks get no contact points.
            if (trigger) continue;
            Current& c = current.back();
            if (c.firstPoint + c.pointCount != points.size()) continue;  // interleaved: keep the first run
            Vector3 normal = FromBt(pt.m_normalWorldOnB);                // from body 1 towards body 0
            if (swap) normal = -normal;
            points.push_back({FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), normal,
                              pt.getDistance()});
            ++c.pointCount;
        }
    }
    // Brings the entries into the order Diff needs and puts duplicates side by side for the unique
    // call below. The points of a dropped duplicate stay in the array with nothing referring to
    // them.
    std::sort(current.begin(), current.end(),
              [](const Current& x, const Current& y) { return TouchLess(x, y); });
    // The same pair from two manifolds (compound shapes) counts once.
    current.erase(std::unique(current.begin(), current.end(),
                              [](const Current& x, const Current& y) {
                                  return x.key == y.key && x.trigger == y.trigger;
                              }),
                  current.end());
}

// Merges the pairs of this step with those of the last, both sorted by TouchLess. With keys 1 and
// 3 before and 3 and 4 now, the result is an Exit for 1, a Stay for 3 and an Enter for 4.
void PhysicsWorld::Impl::Diff() {
    nextTouching.clear();
    events.clear();
    size_t i = 0, j = 0;
    // Events hold references and not plain pointers, since a callback for one event may destroy
    // the colliders of a later one.
    auto pushEvent = [&](Phase ph, bool trig, uint64_t key, Collider* a, Collider* b, uint32_t fp,
                         uint32_t pc) {
        events.push_back(
            {ph, trig, key, Ref<Collider>(a), Ref<Collider>(b), a->colliderId(), b->colliderId(), fp, pc});
    };
    while (i < current.size() || j < touching.size()) {
        bool takeCurrent = j >= touching.size() || (i < current.size() && TouchLess(current[i], touching[j]));
        bool same =
            !takeCurrent && i < current.size() && SameTouch(touching[j], current[i].key, current[i].trigger);
        if (same) {
            const Current& c = current[i];
            Touch t = touching[j];
            // A touch whose Enter was never sent gets an Enter again, so no behaviour sees a Stay
            // without a beginning.
            pushEvent(t.announced ? Phase::Stay : Phase::Enter, c.trigger, c.key, c.a->collider,
                      c.b->collider, c.firstPoint, c.pointCount);
            nextTouching.push_back({c.key, c.trigger, t.announced, c.a->collider, c.b->collider});
            ++i;
            ++j;
        } else if (takeCurrent) {
            const Current& c = current[i];
            pushEvent(Phase::Enter, c.trigger, c.key, c.a->collider, c.b->collider, c.firstPoint,
                      c.pointCount);
            // announced stays false until Dispatch is about to deliver the Enter.
            nextTouching.push_back({c.key, c.trigger, false, c.a->collider, c.b->collider});
            ++i;
        } else {
            const Touch& t = touching[j];
            // If the Enter was never sent, the touch ends silently as well.
            if (t.announced) pushEvent(Phase::Exit, t.trigger, t.key, t.a, t.b, 0, 0);
            ++j;
        }
    }
    // Swapping lets both lists keep their storage. It has to happen before Dispatch, which looks
    // new touches up in touching.
    touching.swap(nextTouching);
}

// One set of buffers for each nesting depth. Each is allocated separately, so adding a deeper one
// does not move a Scratch that an outer Dispatch still refers to.
PhysicsWorld::Impl::Scratch& PhysicsWorld::Impl::ScratchAt(int d) {
    while (static_cast<int>(scratch.size()) <= d) scratch.push_back(std::make_unique<Scratch>());
    return *scratch[static_cast<size_t>(d)];
}

namespace {
// Takes disabled behaviours too. Whether one may be called is decided in Deliver, right before the
// call.
void CollectReceivers(SceneObject& o, std::vector<Ref<Behaviour>>& out) {
    for (auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
}
bool Receives(const Behaviour& b) {
    return b.isActiveAndEnabled() && !b.sceneObject().destroyRequested();
}
// Velocities from before the step: after it the solver has already taken the impact out.
Vector3 VelocityOf(const Collider& c) {
    if (c.attachedRigidbody()) return c.physicsProxy()->body->preStepVelocity;
    if (auto* cc = dynamic_cast<const CharacterController*>(&c)) return cc->velocity();
    return Vector3::zero();
}
}  // namespace

// Lists the behaviours on the collider's own object, then those on its body's object. The cached
// list is used while both objects and their component versions are unchanged; Attach clears self
// to force a rebuild. The collider must have a proxy.
const std::vector<Ref<Behaviour>>& PhysicsWorld::Impl::ReceiversOf(Collider& c) {
    ColliderProxy::Receivers& r = c.proxy_->receivers;
    SceneObject& so = c.sceneObject();
    Rigidbody* rb = c.attachedRigidbody();
    // Null when the body sits on the collider's own object, so its behaviours are not listed and
    // called twice.
    SceneObject* bo = rb && &rb->sceneObject() != &so ? &rb->sceneObject() : nullptr;
    if (r.self == &so && r.bodyObject == bo && r.selfVersion == so.componentsVersion() &&
        (!bo || r.bodyVersion == bo->componentsVersion()))
        return r.list;
    r.list.clear();
    r.noStay[0] = r.noStay[1] = false;
    r.list.reserve(8);  // once per pooled proxy: objects rarely carry more behaviours
    CollectReceivers(so, r.list);
    if (bo) CollectReceivers(*bo, r.list);
    r.self = &so;
    r.bodyObject = bo;
    r.selfVersion = so.componentsVersion();
    r.bodyVersion = bo ? bo->componentsVersion() : 0;
    return r.list;
}

// Remembers a no in noStay, separately for collisions and triggers. ReceiversOf has to run first,
// because it resets those flags when it rebuilds the list.
bool PhysicsWorld::Impl::AnyHandlesStay(Collider& c, bool trigger) {
    const std::vector<Ref<Behaviour>>& list = ReceiversOf(c);
    // A behaviour stops handling stays once its empty default ran, and never starts again; so a
    // list with none left stays so until its components change (which rebuilds it).
    bool& none = c.proxy_->receivers.noStay[trigger ? 1 : 0];
    if (none) return false;
    for (const Ref<Behaviour>& ref : list) {
        Behaviour* b = ref.get();
        if (b && (trigger ? b->handlesTriggerStay() : b->handlesCollisionStay())) return true;
    }
    none = true;
    return false;
}

// Tells one side of an event about the other. selfIsA says which side it is, and with that which
// reference is the other collider and which way the normals point.
void PhysicsWorld::Impl::Deliver(Scratch& s, const Event& e, Collider& self, Collider& other, bool selfIsA) {
    if (self.proxy_) {
        // A copy: a callback may add components, which rebuilds the cached list.
        s.receivers = ReceiversOf(self);
    } else {  // the end callbacks of a collider that has just left the world
        s.receivers.clear();
        SceneObject& so = self.sceneObject();
        CollectReceivers(so, s.receivers);
        Rigidbody* rb = self.attachedRigidbody();
        if (rb && &rb->sceneObject() != &so) CollectReceivers(rb->sceneObject(), s.receivers);
    }
    const Ref<Collider>& otherRef = selfIsA ? e.b : e.a;
    int kind = e.trigger ? 1 : 0;
    const char* name = e.phase == Phase::Enter  ? kEnterNames[kind]
                       : e.phase == Phase::Stay ? kStayNames[kind]
                                                : kExitNames[kind];
    if (!e.trigger) {
        // The record is filled once and shared by all receivers of this side. It lives in the
        // Scratch, so its contact list keeps its capacity between events.
        Collision& col = s.collision;
        Rigidbody* orb = other.attachedRigidbody();
        col.collider = &other;
        col.rigidbody = orb;
        col.gameObject = orb ? &orb->sceneObject() : &other.sceneObject();
        col.relativeVelocity = VelocityOf(other) - VelocityOf(self);
        col.contacts.clear();
        for (uint32_t k = 0; k < e.pointCount; ++k) {
            const RawPoint& p = points[e.firstPoint + k];
            // Stored normals point from B towards A, which is already right for A; B gets them
            // reversed.
            col.contacts.push_back({p.point, selfIsA ? p.normal : -p.normal, p.separation});
        }
    }
    for (const Ref<Behaviour>& r : s.receivers) {
        Behaviour* b = r.get();
        // Asked right before each call, because an earlier receiver may have disabled, or asked to
        // destroy, the object of a later one.
        if (!b || !Receives(*b)) continue;
        Collider* o = otherRef.get();
        // A receiver before this one may have destroyed the other collider. The remaining ones are
        // then not called.
        if (!o) return;
        if (e.trigger) {
            Guard(b, name, [&] {
                if (e.phase == Phase::Enter)
                    b->OnTriggerEnter(*o);
                else if (e.phase == Phase::Stay)
                    b->OnTriggerStay(*o);
                else
                    b->OnTriggerExit(*o);
            });
        } else {
            Guard(b, name, [&] {
                if (e.phase == Phase::Enter)
                    b->OnCollisionEnter(s.collision);
                else if (e.phase == Phase::Stay)
                    b->OnCollisionStay(s.collision);
                else
                    b->OnCollisionExit(s.collision);
            });
        }
    }
}

// Sends the events in list order, to A first and then to B. A callback may take a collider out of
// the world, which dispatches its exits from inside this loop; the depth count gives that inner
// run its own buffers.
void PhysicsWorld::Impl::Dispatch(std::vector<Event>& list, size_t from) {
    Scratch& s = ScratchAt(depth);
    ++depth;
    for (size_t i = from; i < list.size(); ++i) {
        const Event& e = list[i];
        // Enter and Stay need both colliders to be in the world still. An Exit only needs them to
        // exist, because it is also sent for a collider that has just left.
        auto alive = [&](bool registered) {
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            if (!a || !b) return false;
            return !registered || (a->proxy_ && b->proxy_);
        };
        bool live = e.phase != Phase::Exit;
        if (!alive(live)) continue;
        if (e.phase == Phase::Enter) {
            // An earlier callback may have removed a collider and with it this touch. An Enter
            // sent now would have no Exit to follow it.
            auto it = std::lower_bound(touching.begin(), touching.end(), e,
                                       [](const Touch& t, const Event& ev) { return TouchLess(t, ev); });
            if (it == touching.end() || !SameTouch(*it, e.key, e.trigger)) continue;  // ended meanwhile
            // Set before the delivery: if the Enter callback itself ends the contact, EndPairsOf
            // finds the touch announced and sends its Exit.
            it->announced = true;
        }
        // Most touching pairs only wait: a continuing contact nobody handles is not sent.
        if (e.phase == Phase::Stay) {
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            // Skipped only if neither side has a taker; with one, both sides go through Deliver.
            // Both proxies are known to exist here, which AnyHandlesStay relies on.
            if (!AnyHandlesStay(*a, e.trigger) && !AnyHandlesStay(*b, e.trigger)) continue;
        }
        Deliver(s, e, *e.a.get(), *e.b.get(), true);
        // A's callbacks may have removed either collider, so both are checked again before B is
        // told.
        if (!alive(live)) continue;
        Deliver(s, e, *e.b.get(), *e.a.get(), false);
    }
    --depth;
}

// Ends all touches of a collider as it leaves the world, without waiting for the next step. The
// touches are taken off the list before any callback runs, so a nested call cannot send the same
// Exit again.
void PhysicsWorld::Impl::EndPairsOf(Collider& c) {
    uint32_t id = c.colliderId();
    auto involves = [id](const Touch& t) {
        // The key holds the two collider ids in its upper and lower 32 bits, and the collider may
        // be in either half.
        return static_cast<uint32_t>(t.key >> 32) == id || static_cast<uint32_t>(t.key) == id;
    };
    if (std::none_of(touching.begin(), touching.end(), involves)) return;
    // An exit callback may unregister another collider: each nesting level has its own list.
    struct Level {
        // Counting down in the destructor restores the depth even if the dispatch is left by an
        // exception.
        int& d;
        explicit Level(int& x) : d(x) { ++d; }
        ~Level() { --d; }
    };
    // Picked by endsDepth, while Dispatch picks its Scratch by depth. The two may land on the same
    // one, which does no harm as the list of ends is a separate field.
    std::vector<Event>& ends = ScratchAt(endsDepth).ends;
    Level level(endsDepth);
    ends.clear();
    for (const Touch& t : touching)
        if (involves(t) && t.announced)
            ends.push_back({Phase::Exit, t.trigger, t.key, Ref<Collider>(t.a), Ref<Collider>(t.b),
                            t.a->colliderId(), t.b->colliderId(), 0, 0});
    // remove_if keeps the order of what remains, which the merge in Diff and the search in
    // Dispatch depend on.
    touching.erase(std::remove_if(touching.begin(), touching.end(), involves), touching.end());
    // While quitting, the touches are dropped without any callback.
    if (!IsQuitting(world)) Dispatch(ends, 0);
    ends.clear();  // drop the references now, not at the next end
}

// ---- PhysicsWorld -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
// Defined here because the unique_ptr can delete an Impl only where that type is complete.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
    Impl& m = *impl_;
    m.SyncIn(true);
    // Taken after SyncIn has added this step's impulses and before the solver changes anything.
    // Collision.relativeVelocity is worked out from it.
    for (BodyProxy* b : m.bodies) b->preStepVelocity = FromBt(b->body->getLinearVelocity());
    // With 0 substeps Bullet advances by exactly dt in one go and does no accumulating or
    // interpolating of its own.
    m.dynamics.stepSimulation(dt, 0);
    m.SettleActivation(dt);
    m.SyncOut();
    m.Gather();
    m.Diff();
    m.Dispatch(m.events, 0);
}

// Forces and requested body moves are not touched; they wait for the next fixed step.
void PhysicsWorld::SyncTransforms() {
    impl_->SyncIn(false);
}

Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->gravity = g;
    impl_->dynamics.setGravity(ToBt(g));
    // World gravity is switched off on each body in favour of its own value, so the new one has to
    // be handed to all of them. Sleeping dynamic bodies are woken, or they would not react to it.
    for (BodyProxy* b : impl_->bodies) {
        impl_->ApplyBodySettings(*b);
        if (!b->rb->isKinematic_) b->body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    CheckLayer(layer1, "IgnoreLayerCollision: layer");
    CheckLayer(layer2, "IgnoreLayerCollision: layer");
    Impl& m = *impl_;
    uint32_t* masks = m.layerMasks;
    bool was = !m.LayersCollide(layer1, layer2);
    // Refreshing every object is costly, so a call that changes nothing stops here.
    if (was == ignore) return;
    if (ignore) {
        // Both rows change together. Ignoring 3 and 5 clears bit 5 of masks[3] and bit 3 of
        // masks[5]; with equal layers both lines clear the same bit.
        masks[layer1] &= ~(1u << layer2);
        masks[layer2] &= ~(1u << layer1);
    } else {
        masks[layer1] |= 1u << layer2;
        masks[layer2] |= 1u << layer1;
    }
    auto& objs = m.dynamics.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) m.RefreshPairsOf(objs[i]);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    CheckLayer(layer1, "GetIgnoreLayerCollision: layer");
    CheckLayer(layer2, "GetIgnoreLayerCollision: layer");
    return !impl_->LayersCollide(layer1, layer2);
}

// Entries go by collider id, so they outlast a collider's being disabled and enabled again.
// Repeating a call changes nothing, so ignoreCount_ goes up and down just once per entry.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    Impl& m = *impl_;
    uint64_t key = Impl::PairKey(a.id_, b.id_);
    if (ignore) {
        if (!m.ignored.insert(key)) return;
        ++a.ignoreCount_;
        ++b.ignoreCount_;
    } else {
        if (m.ignored.erase(key) == 0) return;
        --a.ignoreCount_;
        --b.ignoreCount_;
    }
    a.world_ = b.world_ = this;
    // Without both in the world there is no pair to break; the entry is consulted when one would
    // form.
    if (a.proxy_ && b.proxy_) m.RefreshPair(m.ObjectOf(*a.proxy_), m.ObjectOf(*b.proxy_));
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return impl_->ignored.count(Impl::PairKey(a.id_, b.id_)) != 0;
}

// Removes the ignore entries that name this id in either half of their key.
void PhysicsWorld::ForgetCollider(uint32_t id) {
    auto& keys = impl_->ignored.keys;
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [id](uint64_t k) {
                                  return static_cast<uint32_t>(k >> 32) == id ||
                                         static_cast<uint32_t>(k) == id;
                              }),
               keys.end());
}

// Counts trigger touches too, and touches whose Enter has not been delivered yet.
int PhysicsWorld::touchingPairCount() const {
    return static_cast<int>(impl_->touching.size());
}

// Answers from the last step's result, less the touches ended since, and does not test the shapes.
// Solid and trigger touches both count.
bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    uint64_t key = Impl::PairKey(a.id_, b.id_);
    for (const Impl::Touch& t : impl_->touching)
        if (t.key == key) return true;
    return false;
}

void PhysicsWorld::Register(Collider& c) {
    if (c.proxy_) return;
    // Checked before a proxy is taken, so a throw leaves the collider unregistered and the pool
    // unchanged.
    c.Validate();
    // The message is built only when it is needed: pooled objects register on every reuse.
    if (int layer = c.sceneObject().layer; layer < 0 || layer > 31)
        CheckLayer(layer, (c.ToString() + ": layer").c_str());
    Impl& m = *impl_;
    ColliderProxy* p = m.NewCollider();
    p->world = &m;
    p->collider = &c;
    p->id = c.id_;
    p->transform = &c.transform();
    p->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
    c.proxy_ = p;
    c.world_ = this;
    m.colliders.push_back(p);
    m.Attach(*p);
}

void PhysicsWorld::Unregister(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    Impl& m = *impl_;
    m.Detach(*p);
    m.colliders.erase(std::find(m.colliders.begin(), m.colliders.end(), p));
    c.proxy_ = nullptr;
    // A null collider marks the proxy as free, which SyncIn checks for proxies still waiting in
    // parkedRiders.
    p->collider = nullptr;
    p->transform = nullptr;
    m.freeColliders.push_back(p);
    // Comes last because exit callbacks may register or unregister others. By now the collider is
    // fully out, and Deliver gathers its receivers afresh since it has no proxy.
    m.EndPairsOf(c);
}

// Rebuilds the collider in place. Its touches stay on the list, so a pair that still touches at
// the next step goes on with a Stay. A collider that is not registered picks its settings up when
// it is.
void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    c.Validate();
    impl_->Detach(*p);
    impl_->Attach(*p);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.proxy_) return;
    Impl& m = *impl_;
    BodyProxy* b = m.NewBody();
    b->rb = &rb;
    b->transform = &rb.transform();
    b->solids.clear();
    b->triggers.clear();
    b->kinematicMoved = false;
    b->info = {};
    b->info.motion = rb.isKinematic_ ? Motion::Kinematic : Motion::Dynamic;
    if (!b->body) {
        // The mass given here is provisional; RebuildBody below sets the real mass and inertia.
        // There is no motion state because SyncIn and SyncOut carry the poses.
        btRigidBody::btRigidBodyConstructionInfo ci(rb.mass_, nullptr, &b->empty);
        b->body = std::make_unique<btRigidBody>(ci);
    }
    // The Rigidbody keeps its velocities while it is out of the world; Unregister saves them, and
    // a body switched off and on again goes on with them.
    b->body->setLinearVelocity(ToBt(rb.velocity_));
    b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    rb.proxy_ = b;
    rb.world_ = this;
    m.bodies.push_back(b);
    // Colliders already in the world below this body now move with it.
    std::vector<Collider*> below = std::move(m.colliderScratch);
    // The shared buffer is moved out while in use, so a nested call would get an empty one and not
    // overwrite this.
    below.clear();
    rb.sceneObject().GetComponentsInChildren(below, false);
    for (Collider* c : below) {
        ColliderProxy* p = c->proxy_;
        // A collider with a nearer body of its own stays with that body, since FindBodyFor stops
        // at the first one it meets.
        if (!p || p->controller || p->body == b || m.FindBodyFor(*c) != b) continue;
        m.Detach(*p);
        m.Attach(*p);
    }
    below.clear();
    m.colliderScratch = std::move(below);
    // Needed even after the attaches above: a body that gained no solids has not been added to the
    // world yet.
    m.RebuildBody(*b);
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    Impl& m = *impl_;
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    m.RemoveBodyFromWorld(*b);
    std::vector<ColliderProxy*> riders = std::move(m.riderScratch);
    // A copy, because both lists are cleared below. Clearing them at once avoids Detach, which
    // would rebuild the dying body for each solid.
    riders.assign(b->solids.begin(), b->solids.end());
    riders.insert(riders.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderProxy* p : riders) {
        if (p->object && p->object->getBroadphaseHandle()) m.dynamics.removeCollisionObject(p->object.get());
        p->body = nullptr;
    }
    b->solids.clear();
    b->triggers.clear();
    // Must be cleared before the colliders are attached again: FindBodyFor passes over a body
    // without a proxy and so finds the next one up.
    rb.proxy_ = nullptr;
    m.bodies.erase(std::find(m.bodies.begin(), m.bodies.end(), b));
    b->rb = nullptr;
    b->transform = nullptr;
    m.freeBodies.push_back(b);
    // Its colliders fall back to a body further up, or become static; those whose object is
    // going inactive with it wait (they are about to leave, and re-adding them would cost Bullet
    // a broadphase proxy for nothing). The next sync attaches any that stayed after all.
    for (ColliderProxy* p : riders) {
        if (Leaving(*p->collider))
            m.parkedRiders.push_back(p);
        else
            m.Attach(*p);
    }
    riders.clear();
    m.riderScratch = std::move(riders);
}

// A full rebuild, which also drops the body's contacts. Without a proxy there is nothing to do, as
// registering reads the settings.
void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    if (BodyProxy* b = rb.proxy_) impl_->RebuildBody(*b);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
    Impl& m = *impl_;
    Vector3 dir = direction.normalized();
    // The length of direction does not matter, but a zero direction gives no hit. The comparison
    // is written so that a maxDistance that is not a number fails as well as 0 or less.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    m.SyncIn(false);
    // Bullet works in single precision along the ray: an endless ray is cut where its precision
    // would still be a millimetre.
    float length = Mathf::Min(maxDistance, 10000.0f);
    // An explicit Ignore or Collide overrides the world's setting.
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);

    // Bullet calls needsCollision for objects whose box the ray may cross, then addSingleResult
    // for each hit on a shape. The nearest accepted hit is kept.
    struct Callback final : btCollisionWorld::RayResultCallback {
        const Impl& impl;
        LayerMask mask;
        bool hitTriggers;
        const ColliderProxy* best = nullptr;
        btVector3 normal;
        Callback(const Impl& i, LayerMask m, bool t) : impl(i), mask(m), hitTriggers(t) {}
        bool Accept(const ColliderProxy& p) const {
            // The object's layer now, even if no step has taken it in yet.
            int layer = p.collider->sceneObject().layer;
            if (layer < 0 || layer > 31) layer = p.layer;
            return mask.Contains(layer) && (hitTriggers || !p.trigger);
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* info = static_cast<const ObjectInfo*>(
                static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
            if (!info) return false;
            // The children of a compound may differ in layer, so it is let through here and judged
            // per child in addSingleResult.
            return info->collider ? Accept(*info->collider) : true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            auto* info = static_cast<const ObjectInfo*>(r.m_collisionObject->getUserPointer());
            // For a compound Bullet passes the child's index in m_triangleIndex. With -1 only an
            // object with a single collider can be resolved.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderProxy* p = info ? impl.ResolveChild(*info, child) : nullptr;
            // Returning the present closest fraction leaves the ray as it was, so a rejected
            // collider does not hide what lies behind it.
            if (!p || !Accept(*p) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = p;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } cb(m, mask, hitTriggers);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    m.dynamics.rayTest(from, to, cb);
    if (!cb.best) return false;
    if (hit) {
        // The fraction refers to the cut length, not to maxDistance: 0.25 on an endless ray is
        // 2500 units.
        hit->distance = cb.m_closestHitFraction * length;
        hit->point = origin + dir * hit->distance;
        hit->normal = FromBt(cb.normal).normalized();
        hit->collider = cb.best->collider;
    }
    return true;
}

}  // namespace engine
