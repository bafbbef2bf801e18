#pragma once
// A runtime owned by a test or a benchmark, behind a pointer: the sources that use it see only a
// forward declaration of engine::World, so a change inside the runtime recompiles this support
// library and not every suite. Each member is the World member of the same name; the owner
// converts to engine::World& wherever the engine wants the runtime itself.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Destroy.h"
#include "engine/core/Find.h"
#include "engine/core/Guard.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"

namespace test {

class OwnedWorld {
public:
    OwnedWorld();  // becomes the current runtime, like engine::World
    ~OwnedWorld();
    OwnedWorld(const OwnedWorld&) = delete;
    OwnedWorld& operator=(const OwnedWorld&) = delete;

    engine::World& get() { return *world_; }
    const engine::World& get() const { return *world_; }
    operator engine::World&() { return *world_; }
    operator const engine::World&() const { return *world_; }

    // ---- scenes and objects
    engine::Scene& CreateScene(std::string name, std::string path = "");
    engine::Scene* activeScene() const;
    void SetActiveScene(engine::Scene* s);
    const std::vector<std::unique_ptr<engine::Scene>>& scenes() const;
    engine::Scene* FindScene(const std::string& nameOrPath) const;
    void UnloadSceneImmediate(engine::Scene& s);
    engine::SceneObject* CreateObject(std::string name, engine::Scene* scene = nullptr);

    // ---- finding
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return engine::FindObjectOfType<T>(get(), includeInactive);
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        return engine::FindObjectsOfType<T>(get(), includeInactive);
    }
    engine::SceneObject* Find(const std::string& name) const;
    engine::SceneObject* FindWithTag(const std::string& tag) const;
    std::vector<engine::SceneObject*> FindGameObjectsWithTag(const std::string& tag) const;

    // ---- destruction
    void Destroy(engine::SceneObject* o);
    void Destroy(engine::Component* c);
    void Destroy(engine::SceneObject* o, float delay);
    void DestroyImmediate(engine::SceneObject* o);
    void DestroyImmediate(engine::Component* c);

    // ---- frames
    void Step(float realDeltaSeconds);
    void RunFrames(int n, float dt = 1.0f / 60.0f);
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds, float dt = 1.0f / 60.0f);
    void RunSeconds(float seconds, float dt = 1.0f / 60.0f);
    void Quit();
    bool quitting() const;
    engine::TimeState& time();
    const engine::TimeState& time() const;
    engine::RandomGenerator& random();

    // ---- subsystems
    template <class S>
    S& GetSystem() {
        return engine::GetSystem<S>(get());
    }
    template <class S>
    S* FindSystem() const {
        return engine::FindSystem<S>(get());
    }

    // ---- awakening batches and what is scheduled
    void BeginAwakeBatch();
    void EndAwakeBatch();
    int liveRoutineCount() const;
    void ForEachLiveRoutine(const std::function<void(const engine::Behaviour*)>& fn) const;
    void ForEachPendingInvoke(const std::function<void(const engine::Behaviour*, const std::string&)>& fn) const;

private:
    std::unique_ptr<engine::World> world_;
};

}  // namespace test
