/*
 * Forwards the free physics functions to the PhysicsWorld of the world that is current when each
 * call is made; nothing is cached between calls. It also resolves a ray hit to a transform and
 * registers the component types by name.
 */
#include "engine/core/Subsystem.h"
#include "engine/core/WorldAccess.h"
#include "engine/physics/Physics.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/LayerCollisionSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {
PhysicsWorld& Current() {
    return GetSystem<PhysicsWorld>(CurrentWorld());
}
}  // namespace

// Null once the collider is gone, since the hit holds a Ref. The body is looked up at this call,
// not when the ray was cast.
Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    if (!c) return nullptr;
    if (Rigidbody* rb = c->attachedRigidbody()) return &rb->transform();
    return &c->transform();
}

namespace Physics {
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
             QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
             QueryTriggerInteraction triggers) {
    // A null hit skips filling in the details; the world still searches for the closest hit.
    return Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}
void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    Current().IgnoreCollision(a, b, ignore);
}
bool GetIgnoreCollision(const Collider& a, const Collider& b) {
    return Current().GetIgnoreCollision(a, b);
}
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return Current().GetIgnoreLayerCollision(layer1, layer2);
}
Vector3 gravity() {
    return Current().gravity();
}
void SetGravity(Vector3 g) {
    Current().SetGravity(g);
}
bool queriesHitTriggers() {
    return Current().queriesHitTriggers;
}
void SetQueriesHitTriggers(bool on) {
    Current().queriesHitTriggers = on;
}
}  // namespace Physics

// Each name is given apart from its C++ type, so renaming a class need not change the registered
// name.
void RegisterPhysicsTypes() {
    RegisterType<Collider>("Collider");
    RegisterType<BoxCollider>("BoxCollider");
    RegisterType<SphereCollider>("SphereCollider");
    RegisterType<CapsuleCollider>("CapsuleCollider");
    RegisterType<Rigidbody>("Rigidbody");
    RegisterType<CharacterController>("CharacterController");
    RegisterType<LayerCollisionSettings>("LayerCollisionSettings");
}

}  // namespace engine
