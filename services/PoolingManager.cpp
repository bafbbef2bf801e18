/*
 * Hands out reusable copies of templates from one first-in, first-out queue for each pool id and
 * takes them back for the next request. Initialize fills the queues from the pool table and then
 * prepares spares, ready copies that belong to no queue. Take serves a request from the queue;
 * when that is empty, Grow uses a spare or, failing that, instantiates the template. Copies moved
 * away from the pool parent are recorded, and ResetPool, run on the level events, brings them
 * back, deactivates what is active and replaces used spares.
 */
#include "services/PoolingManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/IdNames.h"

namespace Tandrix::Managers {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

namespace {
// Shared by every declaration and lookup of pool ids. The pairs have to agree with the PoolID
// enumeration; number 4 is missing in both, so it has no name unless a game declares it.
Utility::IdNames& PoolIdTable() {
    static Utility::IdNames ids("pool id", {{"Currency", 0},
                                            {"CurrencyDropElement", 1},
                                            {"CurrencyText", 2},
                                            {"Collectable", 3},
                                            {"PoofFX", 5},
                                            {"WinFX", 6}});
    return ids;
}
}  // namespace

// Registering again after each declaration makes the new name known to content at once. Declare
// comes first because it throws on a taken number or name, and the registered names then stay as
// they were.
void DeclarePoolId(PoolID id, std::string_view name) {
    PoolIdTable().Declare(static_cast<int32_t>(id), name);
    RegisterPoolIdEnum();
}

const Utility::IdNames& PoolIds() {
    return PoolIdTable();
}

void RegisterPoolIdEnum() {
    std::vector<std::pair<std::string, PoolID>> values;
    for (const auto& [name, value] : PoolIdTable().Entries()) values.emplace_back(name, static_cast<PoolID>(value));
    engine::RegisterEnum<PoolID>("PoolID", std::move(values));
}

std::string_view PoolIdName(PoolID id) {
    const std::string* name = PoolIdTable().NameOf(static_cast<int32_t>(id));
    return name ? std::string_view(*name) : std::string_view();
}

// Used in messages: WinFX reads as "WinFX (6)", an undeclared 40 as "PoolID(40)".
std::string DescribePoolId(PoolID id) {
    std::string_view name = PoolIdName(id);
    std::string n = std::to_string(static_cast<int32_t>(id));
    return name.empty() ? "PoolID(" + n + ")" : std::string(name) + " (" + n + ")";
}

namespace {
// "pool table assets/PoolingManager.asset.json", or just "pool table" for one made in code.
std::string TableName(const ScriptablePooling& t) {
    const std::string& n = t.path.empty() ? t.name : t.path;
    return n.empty() ? "pool table" : "pool table " + n;
}
}  // namespace

void PoolingManager::Reflect(engine::FieldVisitor& v) {
    v.Field("poolingData", poolingData);
    v.Field("poolParent", poolParent);
    v.Field("testPoolId", testPoolId);
}

Transform* PoolingManager::Parent() const {
    return poolParent.get();
}

// Without a root manager the bus is null: the pools are still filled, but no level event resets
// them.
void PoolingManager::Initialize() {
    MainManager* root = MainManager::Existing();
    Initialize(root ? root->EventManager() : nullptr);
}

void PoolingManager::Initialize(Events::EventManager* bus) {
    const std::string self = "PoolingManager on " + sceneObject().name;
    if (initialized_) {
        engine::Log(self + ": Initialize already ran, this call is ignored");
        return;
    }
    // Set before the work, so a run that finds no table or no parent is not repeated by a later
    // call either.
    initialized_ = true;

    ScriptablePooling* table = poolingData.get();
    Transform* parent = Parent();
    if (!table) engine::LogError(self + ": poolingData is not set, no copies were made");
    if (!parent) engine::LogError(self + ": poolParent is not set, no copies were made");
    if (table && parent) {
        const std::string tableName = TableName(*table);
        for (size_t i = 0; i < table->poolObjects.size(); ++i) {
            const PoolID id = static_cast<PoolID>(i);
            // Created before the entry is checked, so even a rejected entry has a queue and
            // QueueFor accepts its id.
            PoolQueue& queue = objectPools[id];
            const PoolObject& entry = table->poolObjects[i];
            const std::string where =
                self + ": " + tableName + " entry " + std::to_string(i) + " (\"" + entry.poolName + "\")";
            // A broken entry leaves its own pool empty; the other pools and the start-up go on.
            if (entry.poolName != PoolIdName(id))
                engine::LogError(where + " serves " + DescribePoolId(id) +
                                 " but is named differently; a pool that runs dry finds its entry by name");
            SceneObject* prefab = entry.objectPrefab.get();
            if (!prefab) {
                engine::LogError(where + ": objectPrefab is not set");
                continue;
            }
            if (!prefab->GetComponent<PoolElement>()) {
                engine::LogError(where + ": the template " + prefab->name + " has no PoolElement");
                continue;
            }
            if (entry.objectCount < 0) {
                engine::LogError(where + ": objectCount " + std::to_string(entry.objectCount) +
                                 " is negative");
                continue;
            }
            // One try for each entry: after a failure the copies already queued stay in use and
            // the loop goes on with the next entry.
            try {
                for (int32_t n = 0; n < entry.objectCount; ++n) {
                    SceneObject* copy = engine::Instantiate(*prefab, parent, false);
                    // Deactivated before the element knows its pool, so this never queues it.
                    copy->SetActive(false);
                    PoolElement* element = copy->GetComponent<PoolElement>();
                    // Set by hand because the copy's own lookup would otherwise fall back to the
                    // root manager's pool, which need not be this one.
                    element->manager_ = this;
                    element->Initialize(entry.goBackOnDisable, id);
                    queue.Enqueue(copy);
                    OwnMaterials(*copy);
                }
            } catch (const std::exception& e) {
                engine::LogError(where + ": copying the template failed: " + e.what());
            }
        }
        // After every queue, so the queued copies are made as before.
        for (size_t i = 0; i < table->poolObjects.size(); ++i) MakeSpares(i);
    }

    // Registered last, when queues and spares exist for ResetPool to work on. Restart and finish
    // get the same handling.
    if (bus) {
        bus->Register(Events::EventTypes::LevelRestart,
                      Events::EventHandler::Of(this, &PoolingManager::ResetPool));
        bus->Register(Events::EventTypes::LevelFinish,
                      Events::EventHandler::Of(this, &PoolingManager::ResetPool));
    } else {
        engine::LogError(self + ": there is no event bus, the pools will not be reset between levels");
    }
}

SceneObject* PoolingManager::GetGameObjectById(PoolID poolId, Vector3 position, Quaternion rotation) {
    return Take(poolId, position, rotation, nullptr);
}
SceneObject* PoolingManager::GetGameObjectById(PoolID poolId) {
    return Take(poolId, Vector3::zero(), Quaternion::identity(), nullptr);
}
SceneObject* PoolingManager::GetGameObjectById(PoolID poolId, Vector3 position) {
    return Take(poolId, position, Quaternion::identity(), nullptr);
}
SceneObject* PoolingManager::GetGameObjectById(PoolID poolId, const Transform& objectTransform) {
    return Take(poolId, objectTransform.position(), objectTransform.rotation(), nullptr);
}
SceneObject* PoolingManager::GetGameObjectById(PoolID poolId, Vector3 position, Quaternion rotation,
                                               Vector3 targetScale) {
    return Take(poolId, position, rotation, &targetScale);
}

// All GetGameObjectById forms end here. A null targetScale leaves the scale alone, so a reused
// copy keeps the one it came back with.
SceneObject* PoolingManager::Take(PoolID poolId, Vector3 position, Quaternion rotation,
                                  const Vector3* targetScale) {
    // The index operator makes a queue for an id not seen before, so a grown copy has one to
    // return to.
    PoolQueue& queue = objectPools[poolId];
    SceneObject* copy = nullptr;
    // A queued copy may have been destroyed with a level object it was left under: skip it.
    while (!copy && !queue.empty()) {
        SceneObject* o = queue.Dequeue().get();
        if (o && !o->destroyRequested()) copy = o;
    }
    if (copy)
        copy->transform().SetPositionAndRotation(position, rotation);
    else
        copy = Grow(poolId, position, rotation);
    if (targetScale) copy->transform().SetLocalScale(*targetScale);
    // Last, so that a copy from the queue wakes with its position, rotation and scale already in
    // place.
    copy->SetActive(true);
    return copy;
}

// Delivers one more copy when the queue has none, or throws PoolError naming the cause. The table
// checks come before a spare is taken, so a refused request uses none up.
SceneObject* PoolingManager::Grow(PoolID poolId, Vector3 position, Quaternion rotation) {
    // The messages are built only on failure: a level that outgrows a pool comes here in play.
    auto what = [&] { return "PoolingManager: cannot take " + DescribePoolId(poolId) + ": its queue is empty and "; };
    ScriptablePooling* table = poolingData.get();
    if (!table) throw PoolError(what() + "poolingData is not set");
    const std::string_view name = PoolIdName(poolId);
    const PoolObject* entry = nullptr;
    size_t index = 0;
    // The entry is found by name, where Initialize went by index. Were entry 5 called "Smoke",
    // PoofFX would hand out the copies queued under 5, but once they ran out no entry would match
    // and PoolError would follow. The test for an empty name keeps an undeclared id from matching
    // an entry without a name.
    for (size_t i = 0; i < table->poolObjects.size() && !name.empty(); ++i)
        if (table->poolObjects[i].poolName == name) {
            entry = &table->poolObjects[i];
            index = i;
            break;
        }
    if (!entry)
        throw PoolError(what() + "the " + TableName(*table) + " has no entry named \"" + std::string(name) + "\"");
    auto where = [&] {
        return TableName(*table) + " entry " + std::to_string(index) + " (\"" + entry->poolName + "\")";
    };
    SceneObject* prefab = entry->objectPrefab.get();
    if (!prefab) throw PoolError(what() + where() + " has no objectPrefab");
    if (!prefab->GetComponent<PoolElement>())
        throw PoolError(what() + "the template " + prefab->name + " of " + where() + " has no PoolElement");

    SceneObject* copy = TakeSpare(index);
    if (copy) {
        // As a fresh copy: a root at the place asked for, woken now.
        Transform& t = copy->transform();
        t.SetParent(nullptr, false);
        t.SetPositionAndRotation(position, rotation);
        copy->SetActive(true);
    } else {
        copy = engine::Instantiate(*prefab, position, rotation);
    }
    PoolElement* element = copy->GetComponent<PoolElement>();
    // Set before the reparenting, whose OnTransformParentChanged asks for the manager: with this
    // one in place the new parent is recognized as the pool parent and the copy is not recorded as
    // moved away.
    element->manager_ = this;
    if (Transform* parent = Parent()) copy->transform().SetParent(parent, true);
    // After the wake and the move, so that from here on a deactivation follows the entry's return
    // flag and finds the right queue.
    element->Initialize(entry->goBackOnDisable, poolId);
    // Not queued: it joins the queue when it first returns.
    return copy;
}

SceneObject* PoolingManager::GetParticleById(PoolID poolId, Vector3 position, Vector3 targetScale,
                                             const Transform* parentInfo) {
    SceneObject* copy = Take(poolId, position, Quaternion::identity(), nullptr);
    Transform& t = copy->transform();
    t.SetLocalScale(targetScale);
    if (parentInfo) {
        // The copy becomes a sibling of parentInfo at the same local position, not its child.
        // Leaving the pool parent gets it recorded, and ResetPool fetches it back.
        t.SetParent(parentInfo->parent(), true);
        t.SetLocalPosition(parentInfo->localPosition());
    }
    engine::ParticleSystem* effect = copy->GetComponent<engine::ParticleSystem>();
    if (!effect) {
        copy->SetActive(false);  // back to its queue when its entry asks for it
        throw PoolError("PoolingManager: the copy " + copy->name + " of " + DescribePoolId(poolId) +
                        " has no ParticleSystem to play");
    }
    effect->Play();
    return copy;
}
// Takes only the position from the reference: rotation is identity and scale is one.
SceneObject* PoolingManager::GetParticleById(PoolID poolId, const Transform& referance) {
    return GetParticleById(poolId, referance.position(), Vector3::one(), nullptr);
}
SceneObject* PoolingManager::GetParticleById(PoolID poolId, const Transform& referance, Vector3 targetScale) {
    return GetParticleById(poolId, referance.position(), targetScale, nullptr);
}

// Uses find and not the index operator, so an id this manager never saw is an error instead of a
// new queue.
PoolQueue& PoolingManager::QueueFor(PoolID poolId, const char* operation) {
    auto it = objectPools.find(poolId);
    if (it == objectPools.end())
        throw PoolError(std::string("PoolingManager: cannot ") + operation + " a copy of " +
                        DescribePoolId(poolId) +
                        ": that pool id has no queue (the copy was not made by this pool)");
    return it->second;
}

// The path taken by PoolElement, including from OnDisable, so it only queues the copy and leaves
// its active state and parent alone.
void PoolingManager::GoBackToPool(PoolElement* elementToGoBackToPool) {
    if (!elementToGoBackToPool) throw std::invalid_argument("PoolingManager::GoBackToPool: no element given");
    QueueFor(elementToGoBackToPool->PoolId(), "return").Enqueue(&elementToGoBackToPool->sceneObject());
}

void PoolingManager::GoBackToPool(SceneObject* poolObject) {
    if (!poolObject) throw std::invalid_argument("PoolingManager::GoBackToPool: no object given");
    PoolElement* element = poolObject->GetComponent<PoolElement>();
    if (!element)
        throw PoolError("PoolingManager: cannot return " + poolObject->name + ": it has no PoolElement");
    // Looked up before the move, so that an unknown id throws with the object still where it was.
    PoolQueue& queue = QueueFor(element->PoolId(), "return");
    if (Transform* parent = Parent()) poolObject->transform().SetParent(parent, true);
    queue.Enqueue(poolObject);
}

void PoolingManager::GoBackToPool(PoolID poolId, SceneObject* objectToAddPool) {
    if (!objectToAddPool) throw std::invalid_argument("PoolingManager::GoBackToPool: no object given");
    // The caller's poolId decides the queue here, not the element's; an unknown one throws before
    // the object is deactivated.
    PoolQueue& queue = QueueFor(poolId, "return");
    objectToAddPool->SetActive(false);
    queue.Enqueue(objectToAddPool);
}

void PoolingManager::PoolElementParentChanged(PoolElement* parentChangedObject) {
    parentsChangedPoolObjects.emplace_back(parentChangedObject);
}

// Tops the spares of one table entry up to objectCount times kSparesPerCopy and makes none when
// they are complete. If three were used in a level, ResetPool has three made here, which keeps
// that instantiation out of play.
void PoolingManager::MakeSpares(size_t index) {
    ScriptablePooling* table = poolingData.get();
    if (!table || index >= table->poolObjects.size()) return;
    const PoolObject& entry = table->poolObjects[index];
    SceneObject* prefab = entry.objectPrefab.get();
    // Broken entries were reported at start-up; they grow (and fail) as before.
    if (!prefab || !prefab->GetComponent<PoolElement>() || entry.objectCount <= 0) return;
    // Made on first need, and deactivated before anything is put under it, as the spares rely on
    // it to stay asleep.
    if (!spareHolder_) {
        SceneObject* holder = engine::World::Get().CreateObject("PoolingManager spares", sceneObject().scene());
        holder->SetActive(false);
        holder->transform().SetParent(&transform(), false);
        spareHolder_ = holder;
    }
    if (spares_.size() <= index) spares_.resize(index + 1);
    auto& list = spares_[index];
    // Destroyed spares must not count, or the top-up below would stop short.
    std::erase_if(list, [](const engine::Ref<SceneObject>& r) {
        SceneObject* o = r.get();
        return !o || o->destroyRequested();
    });
    const size_t want = static_cast<size_t>(entry.objectCount) * kSparesPerCopy;
    list.reserve(want);
    try {
        // Under the inactive holder the copy is never woken; it is kept inactive itself so that
        // leaving the holder does not wake it either.
        while (list.size() < want) {
            SceneObject* copy = engine::Instantiate(*prefab, &spareHolder_->transform(), false);
            copy->SetActive(false);
            list.emplace_back(copy);
            OwnMaterials(*copy);
            // Bound to their controllers now: waking only finds them bound, in the same state.
            animatorScratch_.clear();
            copy->GetComponentsInChildren(animatorScratch_, true);
            for (engine::Animator* a : animatorScratch_) a->Rebind();
            animatorScratch_.clear();
        }
    } catch (const std::exception& e) {
        engine::LogError("PoolingManager on " + sceneObject().name + ": making spare copies of " + entry.poolName +
                         " failed: " + e.what());
    }
}

// MaterialAt is called for its effect on the renderer, since the result is dropped. Doing it for
// each material slot while the copy is being prepared spares the copy's first use that work.
void PoolingManager::OwnMaterials(SceneObject& copy) {
    rendererScratch_.clear();
    copy.GetComponentsInChildren(rendererScratch_, true);
    for (engine::Renderer* r : rendererScratch_)
        for (size_t i = 0; i < r->sharedMaterials.size(); ++i) r->MaterialAt(static_cast<int>(i));
    rendererScratch_.clear();
}

SceneObject* PoolingManager::TakeSpare(size_t index) {
    if (index >= spares_.size()) return nullptr;
    auto& list = spares_[index];
    while (!list.empty()) {
        // Spares are all alike: the last one is the cheapest to take.
        SceneObject* o = list.back().get();
        list.pop_back();
        if (o && !o->destroyRequested()) return o;
    }
    return nullptr;
}

// Applies the same test as TakeSpare, so destroyed spares still in the list are not counted.
size_t PoolingManager::SpareCount(size_t index) const {
    if (index >= spares_.size()) return 0;
    size_t n = 0;
    for (const auto& r : spares_[index])
        if (SceneObject* o = r.get(); o && !o->destroyRequested()) ++n;
    return n;
}

// Recorded copies are moved home first because the sweep below looks only under the pool parent.
// Deactivating a copy there runs its OnDisable, which queues it when its entry asks for that.
void PoolingManager::ResetPool(Events::EventArgs*) {
    Transform* parent = Parent();
    if (!parent)
        throw PoolError("PoolingManager on " + sceneObject().name +
                        ": poolParent is not set, nothing to reset");
    // By index: moving a copy may record copies below it, and those come back as well.
    for (size_t i = 0; i < parentsChangedPoolObjects.size(); ++i)
        if (PoolElement* e = parentsChangedPoolObjects[i].get()) e->transform().SetParent(parent, true);
    parentsChangedPoolObjects.clear();

    resetScratch_.clear();
    // Collected before the first deactivation, as OnDisable code runs while the list is walked.
    parent->sceneObject().GetComponentsInChildren(resetScratch_, false);
    for (PoolElement* e : resetScratch_)
        if (!e->destroyRequested()) e->sceneObject().SetActive(false);
    resetScratch_.clear();
    // Between levels: the spares used by the last one are made again.
    for (size_t i = 0; i < spares_.size(); ++i) MakeSpares(i);
}

// Changes no queue: Take and TakeSpare skip destroyed copies on their own.
void PoolingManager::OnPoolElementDestroyed(PoolElement* destroyedPoolElement) {
    engine::Log("element Destroyed : " +
                (destroyedPoolElement ? destroyedPoolElement->sceneObject().name : std::string("null")));
}

SceneObject* PoolingManager::GetTestGameObject() {
    return GetGameObjectById(testPoolId);
}

// Counts destroyed copies too until Take discards them, so fewer may be usable.
size_t PoolingManager::QueuedCount(PoolID poolId) const {
    auto it = objectPools.find(poolId);
    return it == objectPools.end() ? 0 : it->second.Count();
}

}  // namespace Tandrix::Managers
