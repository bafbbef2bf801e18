#pragma once
// Private to the physics layer: the Bullet side of the physics world. Never include this from a
// public header.

#include <btBulletDynamicsCommon.h>
#include <algorithm>

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/WorldAccess.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::detail {

struct BodyProxy;
struct ColliderProxy;

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

// The user pointer of every Bullet object we add: enough for the pair filter without a lookup.
struct ObjectInfo {
    ColliderProxy* collider = nullptr;  // set when the object carries exactly one collider
    BodyProxy* body = nullptr;          // the owning body (its shape, or a trigger riding on it)
    Motion motion = Motion::Static;
    bool trigger = false;
};

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

struct ColliderProxy {
    ObjectInfo info;  // for `object`
    PhysicsWorld::Impl* world = nullptr;
    Collider* collider = nullptr;
    uint32_t id = 0;
    Transform* transform = nullptr;
    uint64_t seenVersion = 0;
    int layer = 0;
    bool trigger = false;
    bool controller = false;
    ColliderShape shape;
    std::unique_ptr<btCollisionShape> btShape;
    // Static colliders, triggers riding on a body and character movers have an object of their
    // own (standalone); solid colliders of a body are part of the body's shape. A pooled proxy
    // keeps its object between lives, so `object` alone does not say which.
    std::unique_ptr<btCollisionObject> object;
    bool standalone = false;
    bool woken = false;  // a static object kept awake for one step after it moved
    BodyProxy* body = nullptr;
    int childIndex = -1;
    btTransform localToBody;

    // The behaviours that hear this collider's contacts (its object's, then its body's when that
    // is another object), kept until either object gains a component or the body changes.
    struct Receivers {
        std::vector<Ref<Behaviour>> list;
        const SceneObject* self = nullptr;
        const SceneObject* bodyObject = nullptr;
        uint32_t selfVersion = 0, bodyVersion = 0;
        bool noStay[2] = {false, false};  // collision, trigger: no behaviour of the list handles them
    } receivers;
};

struct BodyProxy {
    ObjectInfo info;
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    uint64_t seenVersion = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderProxy*> solids;  // index = child index of the compound
    std::vector<ColliderProxy*> triggers;
    Vector3 comLocal;  // body origin relative to the object, in its rotated frame
    bool inWorld = false;
    bool kinematicMoved = false;
    float stillTime = 0;  // seconds a kinematic body has not been moved
    Vector3 preStepVelocity;  // for the relative velocity of contacts begun in the step  // MovePosition /
                              // MoveRotation ran this step
};

class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(PhysicsWorld::Impl& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    PhysicsWorld::Impl& world;
};

}  // namespace engine::detail

namespace engine {

struct PhysicsWorld::Impl {
    explicit Impl(World& w);
    ~Impl();

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    detail::PairFilter filter{*this};
    Vector3 gravity{0, -9.81f, 0};

    uint32_t layerMasks[32];  // bit j of entry i: layers i and j collide
    // PairKey of ignored collider pairs. A sorted vector: bridge steps switch their ignores on and
    // off all through play, and a hashed set would allocate a node on every switch.
    struct KeySet {
        std::vector<uint64_t> keys;
        bool empty() const { return keys.empty(); }
        size_t count(uint64_t k) const { return std::binary_search(keys.begin(), keys.end(), k) ? 1 : 0; }
        bool insert(uint64_t k) {
            auto it = std::lower_bound(keys.begin(), keys.end(), k);
            if (it != keys.end() && *it == k) return false;
            keys.insert(it, k);
            return true;
        }
        size_t erase(uint64_t k) {
            auto it = std::lower_bound(keys.begin(), keys.end(), k);
            if (it == keys.end() || *it != k) return 0;
            keys.erase(it);
            return 1;
        }
    };
    KeySet ignored;

    // Proxies come in chunks, so that objects coming into play cost the heap once per chunk.
    static constexpr size_t kProxyChunk = 32;
    std::vector<std::unique_ptr<detail::ColliderProxy[]>> colliderPool;
    std::vector<detail::ColliderProxy*> freeColliders;
    std::vector<detail::ColliderProxy*> colliders;  // registered
    std::vector<std::unique_ptr<detail::BodyProxy[]>> bodyPool;
    std::vector<detail::BodyProxy*> freeBodies;
    std::vector<detail::BodyProxy*> bodies;  // registered

    // Touching pairs after the last dispatch, sorted by (key, trigger).
    struct Touch {
        uint64_t key;
        bool trigger;
        bool announced;  // its begin callback has been sent
        Collider* a;
        Collider* b;
    };
    std::vector<Touch> touching, nextTouching;

    struct RawPoint {
        Vector3 point, normal;  // normal points from b towards a
        float separation;
    };
    struct Current {
        uint64_t key;
        bool trigger;
        detail::ColliderProxy* a;
        detail::ColliderProxy* b;
        uint32_t firstPoint, pointCount;
    };
    std::vector<Current> current;
    std::vector<RawPoint> points;

    enum class Phase : uint8_t { Enter, Stay, Exit };
    struct Event {
        Phase phase;
        bool trigger;
        uint64_t key;
        Ref<Collider> a, b;
        uint32_t idA, idB;
        uint32_t firstPoint, pointCount;
    };
    std::vector<Event> events;
    // Scratch for callback delivery, one level per nesting depth (callbacks may end pairs).
    struct Scratch {
        std::vector<Ref<Behaviour>> receivers;
        Collision collision;
        std::vector<Event> ends;  // EndPairsOf at this nesting depth
    };
    std::vector<std::unique_ptr<Scratch>> scratch;
    int depth = 0;
    int endsDepth = 0;
    // Kept between calls so that pooled bodies coming and going do not allocate.
    std::vector<detail::ColliderProxy*> riderScratch;
    std::vector<Collider*> colliderScratch;

    static uint64_t PairKey(uint32_t a, uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<uint64_t>(a) << 32) | b;
    }
    bool LayersCollide(int a, int b) const { return (layerMasks[a & 31] >> (b & 31)) & 1u; }
    bool PairAllowed(const detail::ColliderProxy& a, const detail::ColliderProxy& b) const {
        if (!LayersCollide(a.layer, b.layer)) return false;
        return ignored.empty() || !ignored.count(PairKey(a.id, b.id));
    }
    bool ObjectsMayPair(const detail::ObjectInfo& a, const detail::ObjectInfo& b) const;

    // structure
    detail::ColliderProxy* NewCollider();
    detail::BodyProxy* NewBody();
    void GrowColliders();
    void GrowBodies();
    detail::BodyProxy* FindBodyFor(Collider& c) const;
    void Attach(detail::ColliderProxy& p);  // to its body or as a static object
    void Detach(detail::ColliderProxy& p);
    void RebuildBody(detail::BodyProxy& b);
    void AddBodyToWorld(detail::BodyProxy& b);
    void RemoveBodyFromWorld(detail::BodyProxy& b);
    void ApplyBodySettings(detail::BodyProxy& b);
    void BuildShape(detail::ColliderProxy& p);
    bool RefreshShape(detail::ColliderProxy& p);  // false when the Bullet shape had to be replaced
    void PlaceObject(detail::ColliderProxy& p);
    btTransform BodyFrame(const detail::BodyProxy& b) const;
    void RefreshPairsOf(btCollisionObject* o);
    void RefreshPair(btCollisionObject* a, btCollisionObject* b);
    btCollisionObject* ObjectOf(const detail::ColliderProxy& p) const;
    detail::ColliderProxy* ResolveChild(const detail::ObjectInfo& info, int index) const;

    // stepping
    void SyncIn(bool applyForces);
    void SyncOut();
    void SettleActivation(float dt);  // moved statics back to sleep, riding triggers as their bodies
    std::vector<detail::ColliderProxy*> wokenStatics;
    std::vector<detail::ColliderProxy*> parkedRiders;  // left by a body that went, not yet attached
    bool SameCentre(const detail::BodyProxy& b, const detail::ColliderProxy& p) const;
    void Gather();
    void Diff();
    void Dispatch(std::vector<Event>& list, size_t from);
    void Deliver(Scratch& s, const Event& e, Collider& self, Collider& other, bool selfIsA);
    const std::vector<Ref<Behaviour>>& ReceiversOf(Collider& c);
    bool AnyHandlesStay(Collider& c, bool trigger);
    uint64_t syncedChange = 0;  // Transform::changeCount() at the end of the last sync
    void EndPairsOf(Collider& c);
    Scratch& ScratchAt(int d);
};

}  // namespace engine
