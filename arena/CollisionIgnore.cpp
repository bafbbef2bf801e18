/*
 * Registers each bridge step's box with the arena manager and switches whether one character
 * collides with one step.
 */
#include "arena/CollisionIgnore.h"

#include "arena/IngameManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

void CollisionIgnore::Start() {
    IngameManager* manager = IngameManager::Instance();
    engine::BoxCollider* box = GetComponent<engine::BoxCollider>();
    // A step left out of this list is never reached by the manager's OpenForPlayer, CloseForPlayer
    // or CloseForEnemy.
    if (manager && box) manager->ALlCollision.emplace_back(box);
}

void CollisionIgnore::SetCollisionIgnore(engine::Collider& a, engine::Collider& b, bool shouldIgnore, UnitType type) {
    // Asking for the state that already holds changes nothing, so the other side's colliders are
    // reset only on a real change.
    if (engine::Physics::GetIgnoreCollision(a, b) == shouldIgnore) return;
    // A change of passage for one side makes the step solid again for the whole other side.
    engine::Collider* step = GetComponent<engine::Collider>();
    if (IngameManager* manager = IngameManager::Instance(); manager && step) {
        auto& others = type != UnitType::Enemy ? manager->AICollisions : manager->PlayerCollisions;
        for (auto& ref : others)
            if (engine::Collider* c = ref.get()) engine::Physics::IgnoreCollision(*c, *step, false);
    }
    engine::Physics::IgnoreCollision(a, b, shouldIgnore);
}
