#pragma once
// Object pools: ready copies of short-lived objects (pickups, effects, currency pieces), one
// first-in, first-out queue per PoolID. Idle copies live under the pool parent; a copy returns to
// its queue by being deactivated (when its table entry says so). Copies that gameplay moved under
// other parents are recorded and brought back under the pool parent at LevelFinish and
// LevelRestart.
//
// A queue that runs dry in play grows by a copy that was made ahead: each entry keeps twice
// its objectCount in spare copies, made at start-up and topped up at each reset, never woken until
// handed out. A spare is placed and woken exactly as a fresh copy would be, at the same moment, so
// play is the same as if it had been made then; the heap is not touched mid-level. Pooled copies
// are the ones whose colours change in play, so each copy's renderers get their own material
// copies when the copy is made rather than on the first colour change.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "framework/events/EventArgs.h"
#include "framework/managers/ManagedService.h"
#include "services/PoolElement.h"
#include "services/PoolID.h"
#include "services/PoolQueue.h"
#include "services/ScriptablePooling.h"

namespace engine {
class Animator;
class Renderer;
}

namespace Tandrix::Managers {

namespace Events {
class EventManager;
}

// A take or return that the pool table cannot serve; the message names the pool id.
class PoolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PoolingManager : public engine::Behaviour, public ManagedService {
public:
    // Authored.
    engine::Ref<ScriptablePooling> poolingData;
    engine::Ref<engine::Transform> poolParent;
    PoolID testPoolId = PoolID::Currency;
    // Copies moved under another parent since the last reset (one copy may stand here more than
    // once).
    std::vector<engine::Ref<PoolElement>> parentsChangedPoolObjects;
    std::map<PoolID, PoolQueue> objectPools;

    void Reflect(engine::FieldVisitor& v) override;

    // Builds every queue and registers the reset on the root manager's bus.
    void Initialize() override;
    // The same on a given bus (nullptr: no reset handlers).
    void Initialize(Events::EventManager* bus);
    bool initialized() const { return initialized_; }

    // Takes a copy and activates it. Throws PoolError when the queue is empty and no table entry
    // can make a copy for poolId.
    engine::SceneObject* GetGameObjectById(PoolID poolId, engine::Vector3 position,
                                           engine::Quaternion rotation);
    engine::SceneObject* GetGameObjectById(PoolID poolId);
    engine::SceneObject* GetGameObjectById(PoolID poolId, engine::Vector3 position);
    engine::SceneObject* GetGameObjectById(PoolID poolId, const engine::Transform& objectTransform);
    // The local scale is set just before the copy is activated.
    engine::SceneObject* GetGameObjectById(PoolID poolId, engine::Vector3 position,
                                           engine::Quaternion rotation, engine::Vector3 targetScale);

    // Takes an effect and plays its particle system. With parentInfo, the copy goes under
    // parentInfo's parent at parentInfo's local position.
    engine::SceneObject* GetParticleById(PoolID poolId, engine::Vector3 position, engine::Vector3 targetScale,
                                         const engine::Transform* parentInfo);
    engine::SceneObject* GetParticleById(PoolID poolId, const engine::Transform& referance);
    engine::SceneObject* GetParticleById(PoolID poolId, const engine::Transform& referance,
                                         engine::Vector3 targetScale);

    // Queues the element's object as it is (called while it is being deactivated).
    void GoBackToPool(PoolElement* elementToGoBackToPool);
    // Moves the object under the pool parent and queues it; it stays active.
    void GoBackToPool(engine::SceneObject* poolObject);
    // Deactivates the object and queues it under the given id.
    void GoBackToPool(PoolID poolId, engine::SceneObject* objectToAddPool);
    void RemoveFromPool(PoolElement*) {}
    void PoolElementParentChanged(PoolElement* parentChangedObject);
    // LevelRestart / LevelFinish: every copy back under the pool parent, every active one
    // deactivated.
    void ResetPool(Events::EventArgs* args);
    void OnPoolElementDestroyed(PoolElement* destroyedPoolElement);
    engine::SceneObject* GetTestGameObject();

    // Idle copies queued for an id (0 when it has no queue).
    size_t QueuedCount(PoolID poolId) const;
    // Spares kept per authored copy: the largest levels use up to about twice the authored
    // queue of bricks.
    static constexpr size_t kSparesPerCopy = 2;
    // Spare copies kept for the table entry at `index` (0 for a broken entry or a bad index).
    size_t SpareCount(size_t index) const;

private:
    engine::SceneObject* Take(PoolID poolId, engine::Vector3 position, engine::Quaternion rotation,
                              const engine::Vector3* targetScale);
    engine::SceneObject* Grow(PoolID poolId, engine::Vector3 position, engine::Quaternion rotation);
    PoolQueue& QueueFor(PoolID poolId, const char* operation);
    engine::Transform* Parent() const;
    // Tops the entry's spares up to its objectCount (a broken entry gets none).
    void MakeSpares(size_t index);
    engine::SceneObject* TakeSpare(size_t index);
    // Makes the copy's renderers' own material instances now.
    void OwnMaterials(engine::SceneObject& copy);

    bool initialized_ = false;
    // Spares live under this inactive holder (a child of the manager), one list per table entry.
    engine::Ref<engine::SceneObject> spareHolder_;
    std::vector<std::vector<engine::Ref<engine::SceneObject>>> spares_;
    std::vector<PoolElement*> resetScratch_;
    std::vector<engine::Renderer*> rendererScratch_;
    std::vector<engine::Animator*> animatorScratch_;
};

// "WaterFX (4)", for messages.
std::string DescribePoolId(PoolID id);

}  // namespace Tandrix::Managers
