#pragma once
// The runtime: loaded scenes, the frame loop, clocks, the shared random generator, deferred
// destruction, frame routines and delayed calls, and the subsystems of the layers above core.
//
// One frame, in order: input; time; fixed steps (FixedUpdate, physics simulation, contacts);
// Start; Update; due delayed calls and routines; tweens and timers; LateUpdate; completed scene
// loads; deferred destruction; stored settings; rendering.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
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

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The runtime that is current (the most recently created live one).
    static World* Current();
    static World& Get();  // throws std::logic_error when none exists

    // ---- scenes ------------------------------------------------------------------------------
    Scene& CreateScene(std::string name, std::string path = "");
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene* s);
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* FindScene(const std::string& nameOrPath) const;
    // Destroys every object of the scene at once and removes it.
    void UnloadSceneImmediate(Scene& s);

    SceneObject* CreateObject(std::string name, Scene* scene = nullptr);

    // ---- finding -----------------------------------------------------------------------------
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return detail::FindObjectOfType<T>(*this, includeInactive);
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        return detail::FindObjectsOfType<T>(*this, includeInactive);
    }
    SceneObject* Find(const std::string& name) const;  // active objects only
    SceneObject* FindWithTag(const std::string& tag) const;
    SceneObject* FindWithTag(Tag tag) const;
    std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag) const;
    std::vector<SceneObject*> FindGameObjectsWithTag(Tag tag) const;

    // ---- destruction -------------------------------------------------------------------------
    // Deferred to the end of the frame.
    void Destroy(SceneObject* o);
    void Destroy(Component* c);
    void Destroy(SceneObject* o, float delay);
    // At once: callbacks run and references turn empty now; memory goes at the frame's
    // destruction point, so a behaviour may destroy itself from its own callback.
    void DestroyImmediate(SceneObject* o);
    void DestroyImmediate(Component* c);

    // ---- frame -------------------------------------------------------------------------------
    // Runs one frame with the given real elapsed seconds.
    void Step(float realDeltaSeconds);
    // Fixed-frame-time mode: n frames of dt seconds each (headless, tests).
    void RunFrames(int n, float dt = 1.0f / 60.0f);
    // Runs frames of dt until the condition holds or maxSeconds of real time pass; true if it held.
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds, float dt = 1.0f / 60.0f);
    void RunSeconds(float seconds, float dt = 1.0f / 60.0f);
    // Calls OnApplicationQuit on every behaviour and OnQuit on the subsystems (once).
    void Quit();
    bool quitting() const { return quitting_; }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    RandomGenerator& random() { return random_; }

    // ---- subsystems --------------------------------------------------------------------------
    template <class S>
    S& GetSystem() {
        return engine::GetSystem<S>(*this);
    }
    template <class S>
    S* FindSystem() const {
        return engine::FindSystem<S>(*this);
    }

    // ---- awakening batches (scene loads and template copies) ---------------------------------
    // While a batch is open, new behaviours wait; when the outermost batch closes they get Awake
    // and OnEnable in creation order.
    void BeginAwakeBatch();
    void EndAwakeBatch();


    // ---- internal, for the object model -------------------------------------------------------
    void OnBehaviourAttached(Behaviour& b);
    void ActivateBehaviour(Behaviour& b);    // Awake if needed, then OnEnable
    void EnableBehaviour(Behaviour& b);
    void DisableBehaviour(Behaviour& b);
    void StopRoutinesOf(const Behaviour& b);
    void CancelInvokesOf(const Behaviour& b, const std::string* method);
    bool HasInvoke(const Behaviour& b, const std::string& method) const;
    Coroutine StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(const Behaviour& owner, Coroutine c);
    void AddInvoke(Behaviour& b, std::string_view method, float delay, float rate, std::function<void()> fn);
    void NotifyParentChanged(SceneObject& o);

    int liveRoutineCount() const;
    // What is scheduled, for tests and the debug tools: the owner of every live routine, and the
    // owner and name of every pending delayed call. An owner already destroyed comes as nullptr.
    void ForEachLiveRoutine(const std::function<void(const Behaviour*)>& fn) const;
    void ForEachPendingInvoke(const std::function<void(const Behaviour*, const std::string&)>& fn) const;

private:
    friend Subsystem* detail::FindSystem(const World&, std::type_index);
    friend Subsystem& detail::AddSystem(World&, std::type_index, std::unique_ptr<Subsystem>);
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<Subsystem> system;
    };
    struct RoutineEntry;
    struct InvokeEntry;
    struct DelayedDestroy;

    void AddSystem(std::type_index t, std::unique_ptr<Subsystem> s);
    void MergePendingSystems();
    // Walks the subsystems; one made during the walk joins afterwards (it is not visited by it).
    template <class F>
    void ForSystems(F&& f) {
        struct Depth {
            World& w;
            explicit Depth(World& x) : w(x) { ++w.systemLoopDepth_; }
            ~Depth() {
                if (--w.systemLoopDepth_ == 0 && !w.pendingSystems_.empty()) w.MergePendingSystems();
            }
        } depth(*this);
        for (auto& e : systems_) f(*e.system);
    }
    void RunStarts();
    void RunList(int which);
    void RunRoutines();
    void RunInvokes();
    void FlushDestroys();
    void DestroyObjectNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void CompactList(int which);
    void AddToList(Behaviour& b, int which);
    void RemoveFromLists(Behaviour& b);
    bool StepRoutine(RoutineEntry& r);

    TimeState time_;
    RandomGenerator random_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    std::vector<SystemEntry> systems_;
    std::vector<SystemEntry> pendingSystems_;
    int systemLoopDepth_ = 0;
    std::vector<Behaviour*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<Ref<Behaviour>> awakeQueue_;
    int awakeBatch_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    unsigned long long nextRoutineId_ = 1;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    // Reused between frames so that a level in play does not allocate for its routines and calls.
    std::vector<std::unique_ptr<RoutineEntry>> freeRoutines_;
    std::vector<std::unique_ptr<InvokeEntry>> freeInvokes_;
    std::vector<InvokeEntry*> dueScratch_;
    std::vector<SceneObject*> subtreeScratch_;
    std::vector<Ref<SceneObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    bool quitting_ = false;
    World* previous_ = nullptr;
    float accumulator_ = 0;
};

}  // namespace engine
