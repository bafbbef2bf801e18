#include "engine/physics/BaselineWorld.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

struct BaselineWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    Impl() { world.setGravity(btVector3(0, -9.81f, 0)); }
    ~Impl() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

namespace {
// Only characters pair with triggers; everything else uses Bullet's usual groups.
constexpr int kTriggerGroup = 64, kCharacterGroup = 128;
}  // namespace

BaselineWorld::BaselineWorld() : impl_(std::make_unique<Impl>()) {}
BaselineWorld::~BaselineWorld() = default;

int BaselineWorld::Add(Kind kind, Vector3 p, Vector3 size) {
    Impl& m = *impl_;
    btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    if (kind == Kind::Character) {
        m.shapes.push_back(std::make_unique<btCapsuleShape>(size.x, size.y - 2 * size.x));
    } else {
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
            m.world.addCollisionObject(o.get(), kTriggerGroup, kCharacterGroup);
        } else {
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            m.world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::DefaultFilter | kCharacterGroup);
        }
        m.objects.push_back(std::move(o));
    } else {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, shape, inertia);
        ci.m_startWorldTransform = t;
        auto body = std::make_unique<btRigidBody>(ci);
        if (kind == Kind::Character) {
            body->setLinearFactor(btVector3(1, 0, 1));
            body->setAngularFactor(btVector3(0, 0, 0));
            body->setActivationState(DISABLE_DEACTIVATION);
            m.world.addRigidBody(body.get(), kCharacterGroup, -1);
        } else {
            m.world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter & ~kTriggerGroup);
        }
        m.objects.push_back(std::move(body));
    }
    return static_cast<int>(m.objects.size()) - 1;
}

void BaselineWorld::Place(int index, Vector3 p) {
    btCollisionObject* o = impl_->objects[static_cast<size_t>(index)].get();
    btTransform t = o->getWorldTransform();
    t.setOrigin(btVector3(p.x, p.y, p.z));
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    o->activate(true);
}

Vector3 BaselineWorld::PositionOf(int index) const {
    const btVector3& v = impl_->objects[static_cast<size_t>(index)]->getWorldTransform().getOrigin();
    return {v.x(), v.y(), v.z()};
}

int BaselineWorld::Step(float dt) {
    Impl& m = *impl_;
    m.world.stepSimulation(dt, 0);
    int touching = 0;
    for (int i = 0; i < m.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < man->getNumContacts(); ++k)
            if (man->getContactPoint(k).getDistance() <= 0) {
                ++touching;
                break;
            }
    }
    return touching;
}

}  // namespace engine
