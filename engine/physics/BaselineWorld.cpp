/*
 * Runs a plain Bullet rigid-body world behind an index-based interface. Add builds a shape and an
 * object and returns the object's slot in a list that only grows, so an index stays valid for the
 * world's whole life. Place, PositionOf and Raycast work directly on Bullet's state, while Step
 * advances it and then counts touching pairs from the dispatcher's manifolds. Indices are not
 * range-checked, so callers must pass only what Add returned.
 */
#include "engine/physics/BaselineWorld.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/detail/BulletMemory.h"

namespace engine {

namespace {
// The same Bullet memory as the physics layer's, installed before Bullet's first allocation.
[[maybe_unused]] const bool kBulletPooled = detail::UseBulletMemoryPool();

// Only characters pair with triggers; everything else uses Bullet's usual groups.
constexpr int kTriggerGroup = 64, kCharacterGroup = 128;

// As the layer's filter: objects that are both static never pair, nor do two kinematic or static
// objects unless one is a trigger.
struct Filter final : btOverlapFilterCallback {
    // Once a filter callback is set, Bullet calls it instead of its own group and mask test, so
    // that test has to be repeated here first.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
        // A static box and a trigger are both static here, so they never pair. A kinematic object
        // would still pair with a static trigger.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return trigger && !(a->isStaticObject() && b->isStaticObject());
        return true;
    }
};
}  // namespace

// Member order matters. The world holds pointers to the four members above it, so they must be
// built before it and outlive it. Objects come after shapes so that they are destroyed first,
// while their shapes still exist.
struct BaselineWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    Filter filter;
    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // With this off, Bullet refreshes bounding boxes only for active objects, which is why
        // Place updates the box itself.
        world.setForceUpdateAllAabbs(false);
    }
    // Runs before any member is destroyed. The objects die before the world does, and the world's
    // own destructor would otherwise walk pointers to freed objects.
    ~Impl() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

BaselineWorld::BaselineWorld() : impl_(std::make_unique<Impl>()) {}
BaselineWorld::~BaselineWorld() = default;

int BaselineWorld::Add(Kind kind, Vector3 p, Vector3 size) {
    Impl& m = *impl_;
    btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    if (kind == Kind::Character) {
        // Bullet's capsule height is only the part between the cap centres, so both caps come off:
        // radius 0.5 and height 2 give 1.
        m.shapes.push_back(std::make_unique<btCapsuleShape>(size.x, size.y - 2 * size.x));
    } else {
        // Bullet boxes take half extents.
        m.shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
    }
    btCollisionShape* shape = m.shapes.back().get();
    if (kind == Kind::StaticBox || kind == Kind::Trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(t);
        if (kind == Kind::Trigger) {
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Both masks must agree for a pair, so this one limits triggers to characters.
            m.world.addCollisionObject(o.get(), kTriggerGroup, kCharacterGroup);
        } else {
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            m.world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::DefaultFilter | kCharacterGroup);
        }
        m.objects.push_back(std::move(o));
    } else {
        btVector3 inertia(0, 0, 0);
        // A dynamic body needs the inertia of its shape for its mass, here 1; left at zero, it
        // would not rotate.
        shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, shape, inertia);
        ci.m_startWorldTransform = t;
        auto body = std::make_unique<btRigidBody>(ci);
        if (kind == Kind::Character) {
            // The zero y factor keeps gravity and contacts from moving characters vertically, and
            // the zero angular factor keeps them upright.
            body->setLinearFactor(btVector3(1, 0, 1));
            body->setAngularFactor(btVector3(0, 0, 0));
            body->setActivationState(DISABLE_DEACTIVATION);
            // A mask of -1 has every bit set, so characters accept triggers too.
            m.world.addRigidBody(body.get(), kCharacterGroup, -1);
        } else {
            // Clearing the trigger bit spares falling boxes from pairing with triggers.
            m.world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter & ~kTriggerGroup);
        }
        m.objects.push_back(std::move(body));
    }
    return static_cast<int>(m.objects.size()) - 1;
}

// Teleports without touching velocity. The box is updated by hand because static and sleeping
// objects would keep their old one, and the forced activation wakes a sleeping body at its new
// place.
void BaselineWorld::Place(int index, Vector3 p) {
    btCollisionObject* o = impl_->objects[static_cast<size_t>(index)].get();
    btTransform t = o->getWorldTransform();
    t.setOrigin(btVector3(p.x, p.y, p.z));
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    impl_->world.updateSingleAabb(o);
    o->activate(true);
}

float BaselineWorld::Raycast(Vector3 from, Vector3 direction, float length) const {
    btVector3 a(from.x, from.y, from.z);
    // The direction must not be zero. Normalising it makes the ray exactly length long, so a hit
    // fraction of 0.25 on a length of 20 means a distance of 5.
    btVector3 b = a + btVector3(direction.x, direction.y, direction.z).normalized() * length;
    struct Solid final : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Triggers are dropped before the narrow test, so a ray passes through them to the solid
        // behind.
        bool needsCollision(btBroadphaseProxy* p) const override {
            return static_cast<btCollisionObject*>(p->m_clientObject)->hasContactResponse() &&
                   ClosestRayResultCallback::needsCollision(p);
        }
    } cb(a, b);
    impl_->world.rayTest(a, b, cb);
    return cb.hasHit() ? cb.m_closestHitFraction * length : -1.0f;
}

Vector3 BaselineWorld::PositionOf(int index) const {
    const btVector3& v = impl_->objects[static_cast<size_t>(index)]->getWorldTransform().getOrigin();
    return {v.x(), v.y(), v.z()};
}

int BaselineWorld::Step(float dt) {
    Impl& m = *impl_;
    // Zero substeps makes Bullet take a single step of exactly dt instead of splitting time into
    // fixed steps.
    m.world.stepSimulation(dt, 0);
    int touching = 0;
    for (int i = 0; i < m.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        // Manifolds also keep points that are close but still apart, so only a distance of zero or
        // less counts. The break counts a pair once, even when a box rests on four corners.
        for (int k = 0; k < man->getNumContacts(); ++k)
            if (man->getContactPoint(k).getDistance() <= 0) {
                ++touching;
                break;
            }
    }
    return touching;
}

}  // namespace engine
