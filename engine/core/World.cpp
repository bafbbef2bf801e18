/*
 * Runs the frame loop and the life cycle of behaviours, scenes, routines and delayed calls. Step
 * advances the clocks and then works through fixed steps, starts, updates, delayed calls,
 * routines, late updates and destruction, with the subsystem phases in between. User callbacks may
 * add, disable or destroy things in the middle of a pass, so passes mark entries or blank slots
 * and tidy up at the end. Destroyed objects lose their handles at once, but their memory waits in
 * graveyard_ for the end of the frame, so code still on the stack keeps a valid object.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "engine/core/Log.h"

namespace engine {
namespace {
// The World that static access goes to. The constructor sets it and the destructor puts an earlier
// one back.
World* g_current = nullptr;
}

// One started routine: a chain of coroutine frames linked through promise().child, in which the
// innermost frame is the one that waits. Entries live on the heap and are recycled, so a reference
// stays good while routines_ grows.
struct World::RoutineEntry {
    unsigned long long id = 0;
    Ref<Behaviour> owner;
    // Used for comparing, also once owner has turned empty. Non-null further means that the
    // owner's routineCount_ still includes this entry.
    const Behaviour* ownerRaw = nullptr;
    Routine::Handle root;
    bool running = false;
    // Set instead of destroying the frames while the routine is executing; StepRoutine acts on it
    // when resume returns.
    bool stopRequested = false;
    bool dead = false;

    Routine::Handle Leaf() const {
        Routine::Handle h = root;
        while (h && h.promise().child) h = h.promise().child;
        return h;
    }
    void DestroyFrames() {
        // Innermost first: a parent's frame owns nothing of its child's. Chains are a few frames
        // deep, so walking down again for each beats building a list.
        while (root) {
            Routine::Handle parent{};
            Routine::Handle h = root;
            while (h.promise().child) {
                parent = h;
                h = h.promise().child;
            }
            h.destroy();
            // Unlinking the destroyed frame makes its parent the new innermost one: root > A > B
            // goes B, A, root.
            if (parent)
                parent.promise().child = {};
            else
                root = {};
        }
        dead = true;
    }
};

// A delayed call. A rate of 0 or less means once, frame is the frame it was added in, and seq
// settles the order of calls due at the same time.
struct World::InvokeEntry {
    Ref<Behaviour> owner;
    const Behaviour* ownerRaw = nullptr;
    std::string method;
    double due = 0;
    float rate = -1;
    long long frame = 0;
    unsigned long long seq = 0;
    std::function<void()> fn;
    bool dead = false;
};

struct World::DelayedDestroy {
    Ref<SceneObject> object;
    double due;
};

namespace detail {
double GameClock() { return World::Get().time().time; }
double RealClock() { return World::Get().time().unscaledTime; }
long long FrameCount() { return World::Get().time().frameCount; }

namespace {
// Frames are kept by size in 64-byte steps up to 2 KiB; larger ones go straight to the heap.
// The lists are plain pointers (no destructor), so frames freed during static teardown are safe
// and kept blocks stay reachable for leak checkers. Guarded: worlds may run on other threads.
constexpr std::size_t kFrameGrain = 64, kFrameClasses = 32;
// The link is written into the freed block itself, so keeping a block costs no extra memory.
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* g_freeFrames[kFrameClasses] = {};
std::mutex g_frameMutex;

// Rounds up to a class index: 1 to 64 bytes give 0, 65 gives 1, 2048 gives 31 and 2049 gives 32,
// which is past the lists. 0 bytes wraps to a huge index and so takes the heap path too.
std::size_t FrameClass(std::size_t bytes) { return (bytes + kFrameGrain - 1) / kFrameGrain - 1; }
}  // namespace

void* AllocateRoutineFrame(std::size_t bytes) {
    const std::size_t c = FrameClass(bytes);
    if (c >= kFrameClasses) return ::operator new(bytes);
    {
        std::lock_guard<std::mutex> lock(g_frameMutex);
        if (FreeFrame* f = g_freeFrames[c]) {
            g_freeFrames[c] = f->next;
            return f;
        }
    }
    // Allocates the full size of the class, so that the block fits whichever frame of that class
    // reuses it: 100 bytes are class 1 and get 128. The lock is already released here.
    return ::operator new((c + 1) * kFrameGrain);
}

void FreeRoutineFrame(void* frame, std::size_t bytes) noexcept {
    if (!frame) return;
    // bytes must be the size given at allocation, since it alone decides between a list and the
    // heap.
    const std::size_t c = FrameClass(bytes);
    if (c >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    std::lock_guard<std::mutex> lock(g_frameMutex);
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = g_freeFrames[c];
    g_freeFrames[c] = f;
}
}  // namespace detail

RandomGenerator& Random::Generator() {
    if (World* w = World::Current()) return w->random();
    // Serves code that draws random numbers while no World exists.
    static RandomGenerator fallback;
    return fallback;
}

const TimeState& Time::State() { return World::Get().time(); }
// A NaN fails the comparison and gives 0 as well.
void Time::SetTimeScale(float s) { World::Get().time().timeScale = s > 0.0f ? s : 0.0f; }

// ---- construction -------------------------------------------------------------------------------

World::World() {
    // Worlds can nest: the newest becomes current and remembers the one before it.
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    World* saved = g_current;
    // Callbacks run during the teardown reach the runtime through World::Get, so this world has to
    // be current even if another one was.
    g_current = this;
    // Comes first, while scenes, behaviours and subsystems are still there to hear of it.
    Quit();
    while (!scenes_.empty()) UnloadSceneImmediate(*scenes_.back());
    for (auto& r : routines_)
        if (!r->dead && r->root) r->DestroyFrames();
    routines_.clear();
    freeRoutines_.clear();
    invokes_.clear();
    freeInvokes_.clear();
    // Unloading the scenes only moved their objects here. They are freed before the subsystems go.
    graveyard_.clear();
    // A subsystem's destructor may still reach the world (look up or even make subsystems), so
    // each one leaves the list before it is destroyed, last first.
    auto destroyLast = [](std::vector<SystemEntry>& list) {
        std::unique_ptr<Subsystem> dying = std::move(list.back().system);
        list.pop_back();
        dying.reset();
    };
    while (!pendingSystems_.empty() || !systems_.empty())
        destroyLast(pendingSystems_.empty() ? systems_ : pendingSystems_);
    // Destroying the current world brings back the previous one; destroying another leaves the
    // current one in place.
    g_current = (saved == this) ? previous_ : saved;
}

World* World::Current() { return g_current; }

World& World::Get() {
    if (!g_current) throw std::logic_error("No runtime exists: create an engine::World first");
    return *g_current;
}

World& CurrentWorld() { return World::Get(); }
World* CurrentWorldOrNull() { return World::Current(); }

TimeState& TimeOf(World& world) { return world.time(); }
const TimeState& TimeOf(const World& world) { return world.time(); }
RandomGenerator& RandomOf(World& world) { return world.random(); }
bool IsQuitting(const World& world) { return world.quitting(); }
const std::vector<std::unique_ptr<Scene>>& ScenesOf(const World& world) { return world.scenes(); }
Scene* FindScene(const World& world, const std::string& nameOrPath) { return world.FindScene(nameOrPath); }
Scene* ActiveScene(const World& world) { return world.activeScene(); }
void SetActiveScene(World& world, Scene* scene) { world.SetActiveScene(scene); }
void BeginAwakeBatch(World& world) { world.BeginAwakeBatch(); }
void EndAwakeBatch(World& world) { world.EndAwakeBatch(); }
SceneObject* CreateObject(World& world, std::string name, Scene* scene) { return world.CreateObject(std::move(name), scene); }
void DestroyImmediate(World& world, SceneObject* o) { world.DestroyImmediate(o); }
SceneObject* FindWithTag(const World& world, const std::string& tag) { return world.FindWithTag(tag); }
SceneObject* FindWithTag(const World& world, Tag tag) { return world.FindWithTag(tag); }
std::vector<SceneObject*> FindGameObjectsWithTag(const World& world, const std::string& tag) {
    return world.FindGameObjectsWithTag(tag);
}
std::vector<SceneObject*> FindGameObjectsWithTag(const World& world, Tag tag) { return world.FindGameObjectsWithTag(tag); }

void Destroy(SceneObject* o) { World::Get().Destroy(o); }
void Destroy(Component* c) { World::Get().Destroy(c); }
void DestroyImmediate(SceneObject* o) { World::Get().DestroyImmediate(o); }
void DestroyImmediate(Component* c) { World::Get().DestroyImmediate(c); }

namespace detail {

void VisitLoadedObjects(const World& world, bool includeInactive, ObjectVisitor visit, void* context) {
    for (auto& s : world.scenes())
        s->ForEachObject([&](SceneObject* o) {
            if (!o->destroyRequested() && (includeInactive || o->activeInHierarchy())) visit(o, context);
        });
}


Subsystem* FindSystem(const World& world, std::type_index type) {
    // Looks through the waiting systems too, so one made during a phase is found before it joins
    // the list and GetSystem does not make a second.
    for (auto& e : world.systems_)
        if (e.type == type) return e.system.get();
    for (auto& e : world.pendingSystems_)
        if (e.type == type) return e.system.get();
    return nullptr;
}

Subsystem& AddSystem(World& world, std::type_index type, std::unique_ptr<Subsystem> system) {
    // Taken before the move; the subsystem keeps its address when the unique_ptr changes hands.
    Subsystem& raw = *system;
    world.AddSystem(type, std::move(system));
    return raw;
}

}  // namespace detail

void ReportFailure(const Object* obj, const char* callback, const char* what) {
    std::string who = obj ? obj->ToString() : std::string("<none>");
    LogError("Exception in " + who + "." + callback + ": " + what);
}

void World::MergePendingSystems() {
    // Emptied before the loop, because AddSystem may itself append to pendingSystems_.
    auto pending = std::move(pendingSystems_);
    pendingSystems_.clear();
    for (auto& e : pending) AddSystem(e.type, std::move(e.system));
}

void World::AddSystem(std::type_index t, std::unique_ptr<Subsystem> s) {
    int order = s->Order();
    if (systemLoopDepth_ > 0) {
        // A phase is walking the list: the newcomer joins when the walk ends.
        pendingSystems_.push_back(SystemEntry{t, std::move(s)});
        return;
    }
    // Inserts before the first system of a higher order, so equal orders keep the order of
    // creation. With 0, 10, 10 in the list, a new 10 goes last and a new 5 goes after the 0.
    auto it = std::find_if(systems_.begin(), systems_.end(), [&](const SystemEntry& e) { return e.system->Order() > order; });
    systems_.insert(it, SystemEntry{t, std::move(s)});
}

// ---- scenes -------------------------------------------------------------------------------------

Scene& World::CreateScene(std::string name, std::string path) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), std::move(path)));
    Scene& s = *scenes_.back();
    if (!activeScene_) activeScene_ = &s;
    return s;
}

void World::SetActiveScene(Scene* s) {
    if (s) activeScene_ = s;
}

Scene* World::FindScene(const std::string& nameOrPath) const {
    for (auto& s : scenes_)
        if (s->name() == nameOrPath || s->path() == nameOrPath) return s.get();
    return nullptr;
}

void World::UnloadSceneImmediate(Scene& s) {
    s.loaded_ = false;
    // DestroyObjectNow takes each root out of s.roots_, so the loop runs over a copy.
    auto roots = s.roots_;
    for (Transform* t : roots) DestroyObjectNow(&t->sceneObject());
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &s; });
    if (it == scenes_.end()) return;
    // Keeps the scene alive to the end of the function, after it has left the list.
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    // Falls back to the oldest remaining scene, or to none.
    if (activeScene_ == owned.get()) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

SceneObject* World::CreateObject(std::string name, Scene* scene) {
    // Without an active scene a new one is made, and CreateScene makes that the active one.
    if (!scene) scene = activeScene_ ? activeScene_ : &CreateScene("Untitled");
    // No smart pointer owns the object while it lives: the scene lists its transform, and
    // DestroyObjectNow hands the object to graveyard_, which frees it.
    return new SceneObject(std::move(name), scene);
}

SceneObject* World::Find(const std::string& name) const {
    // ForEachObject cannot stop early, so the walk goes on after a hit and the !found test keeps
    // the first match.
    SceneObject* found = nullptr;
    for (auto& s : scenes_)
        s->ForEachObject([&](SceneObject* o) {
            if (!found && o->activeInHierarchy() && !o->destroyRequested() && o->name == name) found = o;
        });
    return found;
}

SceneObject* World::FindWithTag(const std::string& tag) const {
    // Tag::Find rather than the constructor, so that asking for an unknown name does not intern
    // it.
    std::optional<Tag> t = Tag::Find(tag);
    return t ? FindWithTag(*t) : nullptr;
}

SceneObject* World::FindWithTag(Tag tag) const {
    SceneObject* found = nullptr;
    for (auto& s : scenes_)
        s->ForEachObject([&](SceneObject* o) {
            if (!found && o->activeInHierarchy() && !o->destroyRequested() && o->CompareTag(tag)) found = o;
        });
    return found;
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::optional<Tag> t = Tag::Find(tag);
    return t ? FindGameObjectsWithTag(*t) : std::vector<SceneObject*>{};
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(Tag tag) const {
    std::vector<SceneObject*> out;
    for (auto& s : scenes_)
        s->ForEachObject([&](SceneObject* o) {
            if (o->activeInHierarchy() && !o->destroyRequested() && o->CompareTag(tag)) out.push_back(o);
        });
    return out;
}

// ---- lifecycle ----------------------------------------------------------------------------------

void World::OnBehaviourAttached(Behaviour& b) {
    // During a batch waking is put off until EndAwakeBatch; pendingAwake_ keeps ActivateBehaviour
    // from getting there sooner.
    if (awakeBatch_ > 0) {
        b.pendingAwake_ = true;
        awakeQueue_.emplace_back(&b);
        return;
    }
    // On an inactive object nothing happens yet: Awake comes when UpdateActiveInHierarchy first
    // activates it.
    if (b.sceneObject().activeInHierarchy()) ActivateBehaviour(b);
}

void World::ActivateBehaviour(Behaviour& b) {
    if (b.pendingAwake_ || b.destroyRequested()) return;
    if (!b.awoken_) {
        // Set before the call, so that an Awake which switches its object off and on again is not
        // entered twice. enabled_ is not asked here: a disabled behaviour on an active object
        // still wakes.
        b.awoken_ = true;
        Guard(&b, "Awake", [&] { b.Awake(); });
        if (b.destroyRequested() || !b.sceneObject().activeInHierarchy()) return;
    }
    EnableBehaviour(b);
}

void World::EnableBehaviour(Behaviour& b) {
    // live_ stands for "OnEnable has run and OnDisable has not". Testing it first makes repeated
    // calls harmless.
    if (b.live_ || !b.enabled_ || !b.awoken_ || b.destroyRequested() || !b.sceneObject().activeInHierarchy()) return;
    b.live_ = true;
    Guard(&b, "OnEnable", [&] { b.OnEnable(); });
    // OnEnable may have disabled the behaviour again, which must not end up in the update lists.
    if (!b.live_) return;
    // A behaviour that has had its Start goes straight back to the lists; a new one waits in
    // startQueue_ and RunStarts adds it.
    if (b.started_) {
        for (int i = 0; i < 3; ++i) AddToList(b, i);
    } else if (!b.startQueued_) {
        // Stops a second queue entry when the behaviour is disabled and enabled again before its
        // Start.
        b.startQueued_ = true;
        startQueue_.emplace_back(&b);
    }
}

void World::DisableBehaviour(Behaviour& b) {
    // A behaviour that was not live gets no OnDisable, which keeps the calls paired with OnEnable.
    if (!b.live_) return;
    b.live_ = false;
    // Leaves the lists before the callback. An entry in startQueue_ stays, and RunStarts passes
    // over it while live_ is false.
    RemoveFromLists(b);
    Guard(&b, "OnDisable", [&] { b.OnDisable(); });
    ForSystems([&](Subsystem& s) { s.OnBehaviourDisabled(b); });
}

void World::AddToList(Behaviour& b, int which) {
    static constexpr unsigned bits[3] = {Behaviour::kSkipFixed, Behaviour::kSkipUpdate, Behaviour::kSkipLate};
    // An index of 0 or more means already listed, so a second add does nothing. The index also
    // lets RemoveFromLists find the slot without a search.
    if (b.skip_ & bits[which] || b.listIndex_[which] >= 0) return;
    b.listIndex_[which] = static_cast<int>(lists_[which].size());
    lists_[which].push_back(&b);
}

void World::RemoveFromLists(Behaviour& b) {
    for (int i = 0; i < 3; ++i) {
        int idx = b.listIndex_[i];
        if (idx >= 0) {
            // Blanks the slot instead of erasing it: RunList may be walking this list by index,
            // and erasing would shift the entries after it.
            lists_[i][static_cast<size_t>(idx)] = nullptr;
            b.listIndex_[i] = -1;
            listDirty_[i] = true;
        }
    }
}

// Closes the blank slots in place and keeps the order, rewriting the stored indices as entries
// move: [A, null, B] becomes [A, B] and B's index goes from 2 to 1.
void World::CompactList(int which) {
    if (!listDirty_[which]) return;
    auto& l = lists_[which];
    size_t w = 0;
    for (size_t r = 0; r < l.size(); ++r)
        if (l[r]) {
            l[w] = l[r];
            l[w]->listIndex_[which] = static_cast<int>(w);
            ++w;
        }
    l.resize(w);
    listDirty_[which] = false;
}

void World::RunStarts() {
    // The size is read afresh each time, so a behaviour enabled from within a Start is started in
    // this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i].get();
        if (!b) continue;
        // Cleared before the live_ test: a behaviour disabled by now can then be queued again when
        // it is next enabled.
        b->startQueued_ = false;
        if (!b->live_ || b->started_) continue;
        // Set before the call, so if Start disables its behaviour, a later enable adds it to the
        // lists without a second Start.
        b->started_ = true;
        Guard(b, "Start", [&] { b->Start(); });
        if (b->live_)
            for (int l = 0; l < 3; ++l) AddToList(*b, l);
    }
    startQueue_.clear();
}

void World::RunList(int which) {
    static constexpr unsigned bits[3] = {Behaviour::kSkipFixed, Behaviour::kSkipUpdate, Behaviour::kSkipLate};
    static constexpr const char* names[3] = {"FixedUpdate", "Update", "LateUpdate"};
    // Entries are fetched by index, since a callback that enables behaviours may make the vector
    // reallocate.
    auto& l = lists_[which];
    size_t n = l.size();  // behaviours enabled during the pass start next frame
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = l[i];
        if (!b) continue;
        switch (which) {
            case 0: Guard(b, names[0], [b] { b->FixedUpdate(); }); break;
            case 1: Guard(b, names[1], [b] { b->Update(); }); break;
            default: Guard(b, names[2], [b] { b->LateUpdate(); }); break;
        }
        // A behaviour that does not override the callback leaves the list after one visit.
        if (l[i] == b && (b->skip_ & bits[which])) {
            l[i] = nullptr;
            b->listIndex_[which] = -1;
            listDirty_[which] = true;
        }
    }
    CompactList(which);
}

void World::BeginAwakeBatch() { ++awakeBatch_; }

void World::EndAwakeBatch() {
    // Batches nest and the outermost end does the work. An end without a begin is ignored.
    if (awakeBatch_ == 0 || --awakeBatch_ > 0) return;
    // Taken out first, so that a batch opened by one of the callbacks below fills a queue of its
    // own.
    auto queue = std::move(awakeQueue_);
    awakeQueue_.clear();
    // The flags of the whole batch are cleared before the first Awake. An Awake that activates
    // another behaviour of the batch could not wake it otherwise.
    for (auto& r : queue)
        if (Behaviour* b = r.get()) b->pendingAwake_ = false;
    for (auto& r : queue)
        if (Behaviour* b = r.get(); b && b->sceneObject().activeInHierarchy()) ActivateBehaviour(*b);
}

void World::NotifyParentChanged(SceneObject& o) {
    // Most reparenting happens to fresh copies whose behaviours have not woken yet: skip those
    // without building a list.
    bool anyAwake = false;
    Scene::VisitTree(&o.transform(), [&](SceneObject* x) {
        for (auto& c : x->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) anyAwake = true;
    });
    if (!anyAwake) return;
    // A callback may reparent again: the buffer is taken while in use, so a nested call gets its own.
    std::vector<SceneObject*> subtree = std::move(subtreeScratch_);
    subtree.clear();
    Scene::VisitTree(&o.transform(), [&](SceneObject* x) { subtree.push_back(x); });
    // Parents hear of it before their children. Behaviours that have woken are told whether or not
    // they are enabled.
    for (SceneObject* x : subtree)
        for (size_t i = 0; i < x->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(x->components_[i].get()); b && b->awoken_)
                Guard(b, "OnTransformParentChanged", [b] { b->OnTransformParentChanged(); });
    subtree.clear();
    subtreeScratch_ = std::move(subtree);
}

// ---- routines -----------------------------------------------------------------------------------

Coroutine World::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return {};
    // enabled_ does not matter here: a disabled behaviour on an active object can start routines.
    if (!owner.sceneObject().activeInHierarchy() || owner.destroyRequested()) {
        // Like the platform: a routine cannot start on an inactive object.
        LogError("Coroutine couldn't be started because " + owner.sceneObject().name + " is inactive");
        return {};
    }
    std::unique_ptr<RoutineEntry> e;
    if (freeRoutines_.empty()) {
        e = std::make_unique<RoutineEntry>();
    } else {
        e = std::move(freeRoutines_.back());
        freeRoutines_.pop_back();
        *e = RoutineEntry{};
    }
    // A recycled entry gets a fresh id, so an old Coroutine value cannot stop the routine that
    // took over its entry.
    e->id = nextRoutineId_++;
    e->owner = &owner;
    e->ownerRaw = &owner;
    e->root = routine.Release();
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    // Counted before the first step, since the routine may stop its owner's routines while it
    // runs.
    ++owner.routineCount_;
    // Runs the body up to its first wait inside this call. The entry may be dead afterwards, but
    // it is still in routines_, so ref.id can be read.
    StepRoutine(ref);
    return {ref.id};
}

static bool WaitOver(const WaitState& w, const TimeState& t) {
    // Holds until the frame counter has passed the frame stored in the wait, so even a wait of
    // zero seconds lets a frame go by.
    if (w.frame >= t.frameCount) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        // The small tolerance absorbs rounding in the summed clock, which could otherwise cost an
        // extra frame.
        case WaitKind::GameSeconds: return t.time >= w.until - 1e-9;
        case WaitKind::RealSeconds: return t.unscaledTime >= w.until - 1e-9;
        case WaitKind::Until: return w.predicate();
        case WaitKind::While: return !w.predicate();
        case WaitKind::Async: return !w.async || w.async->isDone();
        // A frame waiting for its child is not the innermost one; the child's own wait decides.
        case WaitKind::Nested: return false;
    }
    return true;
}

// Resumes the routine if its wait is over; returns false once it has ended.
bool World::StepRoutine(RoutineEntry& r) {
    if (r.dead) return false;
    Routine::Handle h = r.Leaf();
    // A fresh routine has no wait to test yet and is resumed straight away.
    bool first = (h == r.root && h.promise().wait.kind == WaitKind::None && !h.done());
    if (!first) {
        // Stays false unless WaitOver returns true, and then the routine remains suspended. Guard
        // is there because the test may call a user predicate.
        bool over = false;
        Guard(r.ownerRaw, "routine", [&] { over = WaitOver(h.promise().wait, time_); });
        if (!over) return true;
    }
    for (;;) {
        h.promise().wait = {};
        // While this is set, StopRoutine and StopRoutinesOf merely raise stopRequested: a
        // coroutine frame must not be destroyed while it is executing.
        r.running = true;
        h.resume();
        r.running = false;
        if (r.stopRequested) {
            r.DestroyFrames();
            return false;
        }
        if (h.done()) {
            // An exception ends the whole chain. It is reported and not passed on to the routine
            // that was waiting for this one.
            if (h.promise().error) {
                try {
                    std::rethrow_exception(h.promise().error);
                } catch (const std::exception& ex) {
                    ReportFailure(r.owner.get(), "routine", ex.what());
                } catch (...) {
                    ReportFailure(r.owner.get(), "routine", "unknown exception");
                }
                r.DestroyFrames();
                return false;
            }
            Routine::Handle parent = h.promise().parent;
            if (!parent) {
                r.DestroyFrames();
                return false;
            }
            // Unlinked before destroy, so that Leaf cannot walk into the freed frame. The parent
            // then goes on in the same frame, without a wait in between.
            parent.promise().child = {};
            h.destroy();
            h = parent;
            continue;
        }
        // A newly awaited child starts at once; the loop returns when some frame of the chain
        // really waits.
        if (h.promise().wait.kind == WaitKind::Nested) {
            h = h.promise().child;
            continue;
        }
        return true;
    }
}

void World::RunRoutines() {
    // Routines started during the pass are left out: StartRoutine has already taken them to their
    // first wait.
    size_t n = routines_.size();
    bool anyDead = false;
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.dead) {
            anyDead = true;
            continue;
        }
        // The owner is gone, so the frames are dropped without being resumed.
        if (!r.owner) {
            r.DestroyFrames();
            anyDead = true;
            continue;
        }
        if (!StepRoutine(r)) anyDead = true;
    }
    if (anyDead) {
        for (auto& r : routines_)
            if (r->dead && r->ownerRaw) {
                if (Behaviour* b = r->owner.get()) --b->routineCount_;
                r->ownerRaw = nullptr;
            }
        // Finished entries go back to the pool rather than to the heap.
        size_t w = 0;
        for (size_t r = 0; r < routines_.size(); ++r) {
            // An entry marked running is still in use by a StepRoutine further up the stack and
            // may not be recycled, even if dead.
            if (routines_[r]->dead && !routines_[r]->running)
                freeRoutines_.push_back(std::move(routines_[r]));
            else
                routines_[w++] = std::move(routines_[r]);
        }
        routines_.resize(w);
    }
}

void World::StopRoutine(const Behaviour& owner, Coroutine c) {
    for (auto& r : routines_)
        if (r->id == c.id && r->ownerRaw == &owner && !r->dead) {
            if (r->running)
                r->stopRequested = true;
            else
                r->DestroyFrames();
        }
}

void World::StopRoutinesOf(const Behaviour& b) {
    // Saves the scan for behaviours without routines. The count falls only when RunRoutines
    // sweeps, so it can be too high for a while; that costs a scan and nothing more.
    if (b.routineCount_ == 0) return;
    for (auto& r : routines_)
        if (r->ownerRaw == &b && !r->dead) {
            if (r->running)
                r->stopRequested = true;
            else
                r->DestroyFrames();
        }
}

int World::liveRoutineCount() const {
    int n = 0;
    for (auto& r : routines_)
        if (!r->dead) ++n;
    return n;
}

void World::ForEachLiveRoutine(const std::function<void(const Behaviour*)>& fn) const {
    for (auto& r : routines_)
        if (!r->dead) fn(r->owner.get());
}

void World::ForEachPendingInvoke(const std::function<void(const Behaviour*, const std::string&)>& fn) const {
    for (auto& e : invokes_)
        if (!e->dead) fn(e->owner.get(), e->method);
}

// ---- delayed calls ------------------------------------------------------------------------------

void World::AddInvoke(Behaviour& b, std::string_view method, float delay, float rate, std::function<void()> fn) {
    std::unique_ptr<InvokeEntry> e;
    if (freeInvokes_.empty()) {
        e = std::make_unique<InvokeEntry>();
    } else {
        // A recycled entry keeps its method string's storage.
        e = std::move(freeInvokes_.back());
        freeInvokes_.pop_back();
        e->dead = false;
    }
    e->owner = &b;
    e->ownerRaw = &b;
    e->method.assign(method);
    // A negative delay counts as 0. The clock is game time, so a time scale of 0 holds the call
    // back.
    e->due = time_.time + std::max(0.0f, delay);
    e->rate = rate;
    // RunInvokes asks for a later frame than this one, so a call with no delay runs in the next
    // frame at the earliest, and one that adds itself again cannot loop within a pass.
    e->frame = time_.frameCount;
    static unsigned long long seq = 0;
    e->seq = ++seq;
    e->fn = std::move(fn);
    invokes_.push_back(std::move(e));
    ++b.invokeCount_;
}

void World::CancelInvokesOf(const Behaviour& b, const std::string* method) {
    if (b.invokeCount_ == 0) return;
    // Marks without erasing, because RunInvokes may be in the middle of calling entries of this
    // list. A null method cancels whatever b has pending.
    for (auto& e : invokes_)
        if (!e->dead && e->ownerRaw == &b && (!method || e->method == *method)) e->dead = true;
}

bool World::HasInvoke(const Behaviour& b, const std::string& method) const {
    if (b.invokeCount_ == 0) return false;
    for (auto& e : invokes_)
        if (!e->dead && e->ownerRaw == &b && e->method == method && e->owner) return true;
    return false;
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    // Taken while in use: a call that runs a frame of its own gets a fresh list.
    std::vector<InvokeEntry*> due = std::move(dueScratch_);
    due.clear();
    // Due entries are collected before the first call, since the calls may append to invokes_. The
    // pointers hold because entries live on the heap.
    for (auto& e : invokes_) {
        if (e->dead) continue;
        if (!e->owner) {
            e->dead = true;
            continue;
        }
        if (e->frame < time_.frameCount && time_.time >= e->due - 1e-9) due.push_back(e.get());
    }
    // The order is total (seq is unique), so a plain sort keeps it and needs no buffer.
    std::sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->due < b->due || (a->due == b->due && a->seq < b->seq); });
    for (InvokeEntry* e : due) {
        if (e->dead || !e->owner) continue;  // cancelled by an earlier call of this pass
        // The next time counts from the planned one, so the rhythm does not drift. A late call
        // catches up one run per frame: due at 1.0 with rate 0.1 and the clock at 1.35, it runs
        // once and is due again at 1.1.
        if (e->rate > 0)
            e->due += e->rate;
        else
            e->dead = true;
        // Called in place: cancelling only marks the entry, and entries leave the list below.
        Guard(e->owner.get(), e->method.c_str(), e->fn);
    }
    due.clear();
    dueScratch_ = std::move(due);
    for (auto& e : invokes_)
        if (e->dead && e->ownerRaw) {
            // Recurring calls that go on keep their place in the count; only dead entries leave
            // it, once each.
            if (Behaviour* b = e->owner.get()) --b->invokeCount_;
            e->ownerRaw = nullptr;
        }
    // Marks where this pass's entries begin in the pool, so that just those are cleared below.
    const size_t firstFree = freeInvokes_.size();
    size_t w = 0;
    for (size_t r = 0; r < invokes_.size(); ++r) {
        if (invokes_[r]->dead)
            freeInvokes_.push_back(std::move(invokes_[r]));
        else
            invokes_[w++] = std::move(invokes_[r]);
    }
    invokes_.resize(w);
    // Captures are released once the list is whole again, as the erase used to do.
    for (size_t i = firstFree; i < freeInvokes_.size(); ++i) {
        freeInvokes_[i]->fn = nullptr;
        freeInvokes_[i]->owner = nullptr;
    }
}

// ---- destruction --------------------------------------------------------------------------------

void World::Destroy(SceneObject* o) {
    // The object stays fully usable until FlushDestroys. Queueing it twice does no harm, as
    // DestroyObjectNow ignores null and objects already destroyed.
    if (o && !o->destroyRequested()) pendingObjectDestroys_.emplace_back(o);
}

void World::Destroy(Component* c) {
    if (c && !c->destroyRequested()) pendingComponentDestroys_.emplace_back(c);
}

void World::Destroy(SceneObject* o, float delay) {
    if (!o) return;
    if (delay <= 0.0f) return Destroy(o);
    // The delay runs in game time, so it stretches with timeScale. At 0 or less the object goes at
    // the end of the current frame.
    delayedDestroys_.push_back({Ref<SceneObject>(o), time_.time + delay});
}

void World::DestroyImmediate(SceneObject* o) { DestroyObjectNow(o); }
void World::DestroyImmediate(Component* c) { DestroyComponentNow(c); }

// Destroys a whole subtree in phases: flag, disable, OnDestroy, tell the subsystems, unlink,
// release handles. One phase is finished for the entire subtree before the next begins, so an
// OnDestroy finds its relatives disabled but still present.
void World::DestroyObjectNow(SceneObject* o) {
    if (!o || o->destroyRequested_) return;
    std::vector<SceneObject*> subtree;
    Scene::VisitTree(&o->transform(), [&](SceneObject* x) { subtree.push_back(x); });
    // Flagged before the first callback: a nested destroy of a member then returns early, and
    // AddComponent on one throws.
    for (SceneObject* x : subtree) x->destroyRequested_ = true;
    // Returns a list of its own, since callbacks may destroy components and so change components_.
    auto behaviours = [](SceneObject* x) {
        std::vector<Behaviour*> out;
        for (auto& c : x->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
        return out;
    };
    for (SceneObject* x : subtree)
        for (Behaviour* b : behaviours(x)) {
            StopRoutinesOf(*b);
            CancelInvokesOf(*b, nullptr);
            DisableBehaviour(*b);
        }
    for (SceneObject* x : subtree)
        for (Behaviour* b : behaviours(x))
            if (b->awoken_ && !b->destroyRequested_) {
                // A behaviour that has not woken gets no OnDestroy. One already destroyed by an
                // earlier callback is skipped.
                b->destroyRequested_ = true;
                Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
            }
    for (SceneObject* x : subtree)
        ForSystems([&](Subsystem& s) { s.OnObjectDestroyed(*x); });
    // Only the top is unlinked from the outside; the links within the subtree stay until the
    // memory goes.
    Transform& t = o->transform();
    if (t.parent_) {
        auto& ch = t.parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &t), ch.end());
        t.parent_ = nullptr;
    } else if (o->scene_) {
        o->scene_->RemoveRoot(&t);
    }
    for (SceneObject* x : subtree) {
        for (auto& c : x->components_) {
            c->destroyRequested_ = true;
            // References to the object turn empty from here on, while the memory lives until
            // graveyard_ is cleared.
            detail::ReleaseHandle(c.get(), c->handleIndex());
        }
        detail::ReleaseHandle(x, x->handleIndex());
        graveyard_.emplace_back(x);
    }
}

void World::DestroyComponentNow(Component* c) {
    if (!c || c->destroyRequested_) return;
    // Other code takes transform_ for granted, so a transform leaves only with its object.
    if (dynamic_cast<Transform*>(c)) {
        LogError("Destroying the transform of " + c->sceneObject().name + " is not allowed; destroy the object instead");
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        StopRoutinesOf(*b);
        CancelInvokesOf(*b, nullptr);
        DisableBehaviour(*b);
        if (b->awoken_) {
            // Set before OnDestroy, so that a callback destroying its own component does not come
            // back in here.
            b->destroyRequested_ = true;
            Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
    }
    c->destroyRequested_ = true;
    auto& comps = c->owner_->components_;
    // Searched after the callbacks, which may have added or removed components; a position found
    // earlier could be wrong.
    auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
    detail::ReleaseHandle(c, c->handleIndex());
    if (it != comps.end()) {
        graveyard_.push_back(std::move(*it));
        comps.erase(it);
    }
}

void World::FlushDestroys() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (time_.time >= d.due)
                if (SceneObject* o = d.object.get()) pendingObjectDestroys_.emplace_back(o);
        // Drops the entries just queued and those whose object has gone in the meantime.
        delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                              [&](auto& d) { return time_.time >= d.due || !d.object; }),
                               delayedDestroys_.end());
    }
    // OnDisable and OnDestroy may ask for more destruction, so this repeats until both queues stay
    // empty. Taking a queue out first lets callbacks append to a new one.
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        auto comps = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& r : comps) DestroyComponentNow(r.get());
        auto objs = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (auto& r : objs) DestroyObjectNow(r.get());
    }
    // Frees the memory last, when the callbacks above have returned.
    graveyard_.clear();
}

// ---- frame --------------------------------------------------------------------------------------

void World::Step(float realDelta) {
    if (realDelta < 0.0f) realDelta = 0.0f;
    // Advanced before the phases, so waits and delayed calls set up in the last frame are now old
    // enough to run.
    ++time_.frameCount;
    ForSystems([&](Subsystem& s) { s.OnInput(); });

    // The limit applies before the scale: 1 s real with a limit of 1/3 and a scale of 2 gives
    // about 0.667. The unscaled clock takes the full second.
    float dt = std::min(realDelta, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = dt;
    time_.unscaledDeltaTime = realDelta;
    time_.time += dt;
    time_.unscaledTime += realDelta;
    // Moves a fifth of the way to the new value: 0.020 with a dt of 0.030 becomes 0.022. The first
    // frame sets it outright.
    time_.smoothDeltaTime = time_.frameCount == 1 ? dt : time_.smoothDeltaTime + (dt - time_.smoothDeltaTime) * 0.2f;

    accumulator_ += dt;
    // Copied, so a callback that changes fixedDeltaTime affects the next frame and not this loop.
    const float fixed = time_.fixedDeltaTime;
    // Game time is spent in whole steps and the rest carries over: 0.05 at a step of 0.02 runs two
    // and leaves 0.01. The tolerance keeps rounding from putting off a step that is due. A step
    // length of 0 or less turns fixed steps off, where it would otherwise loop forever.
    while (fixed > 0.0f && accumulator_ >= fixed - 1e-6f) {
        accumulator_ -= fixed;
        // While this is set, Time::deltaTime and Time::time answer with the fixed clock.
        time_.inFixedStep = true;
        time_.fixedTime += fixed;
        RunList(0);
        ForSystems([&](Subsystem& s) { s.OnFixedStep(fixed); });
        time_.inFixedStep = false;
    }

    // Before the updates, so that a new behaviour gets Start and its first Update in the same
    // frame. Its first FixedUpdate comes in a later frame, the fixed steps of this one being over.
    RunStarts();
    RunList(1);
    RunInvokes();
    RunRoutines();
    ForSystems([&](Subsystem& s) { s.OnAfterUpdate(); });
    RunList(2);
    ForSystems([&](Subsystem& s) { s.OnAfterLateUpdate(); });
    // Follows OnAfterLateUpdate, so objects that scene unloads put into graveyard_ are freed in
    // this frame too.
    FlushDestroys();
    ForSystems([&](Subsystem& s) { s.OnEndOfFrame(); });
    ForSystems([&](Subsystem& s) { s.OnRender(); });
}

void World::RunFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Step(dt);
}

bool World::RunUntil(const std::function<bool()>& condition, float maxSeconds, float dt) {
    double end = time_.unscaledTime + maxSeconds;
    // Tested before the first step, so a condition that already holds costs no frame. The limit
    // counts unscaled time and needs a positive dt to be reached.
    while (!condition()) {
        if (time_.unscaledTime >= end) return false;
        Step(dt);
    }
    return true;
}

void World::RunSeconds(float seconds, float dt) {
    // Aiming half a step short keeps rounding from adding a frame: 1 s at 0.25 ends at 0.875,
    // which takes exactly four steps.
    double end = time_.unscaledTime + seconds - dt * 0.5;
    while (time_.unscaledTime < end) Step(dt);
}

void World::Quit() {
    if (quitting_) return;
    quitting_ = true;
    // Collected first, because callbacks may add or destroy objects and ForEachObject does not
    // allow that during its walk.
    std::vector<Behaviour*> all;
    for (auto& s : scenes_)
        s->ForEachObject([&](SceneObject* o) { o->GetComponents(all); });
    for (Behaviour* b : all)
        if (b->awoken_) Guard(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
    ForSystems([&](Subsystem& s) { s.OnQuit(); });
}

// ---- Behaviour ----------------------------------------------------------------------------------

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    World& w = World::Get();
    if (on) {
        // On an inactive object only the flag changes; activating the object later reads it.
        // Disabling leaves the behaviour's routines and delayed calls running.
        if (sceneObject().activeInHierarchy()) w.ActivateBehaviour(*this);
    } else {
        w.DisableBehaviour(*this);
    }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && sceneObject().activeInHierarchy() && !destroyRequested(); }

Coroutine Behaviour::StartCoroutine(Routine routine) { return World::Get().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopCoroutine(Coroutine c) { World::Get().StopRoutine(*this, c); }
void Behaviour::StopAllCoroutines() { World::Get().StopRoutinesOf(*this); }

void Behaviour::Invoke(std::string_view method, float delay, std::function<void()> fn) {
    // The negative rate makes it a single call. fn is what runs; method is the label for
    // cancelling, queries and failure reports.
    World::Get().AddInvoke(*this, method, delay, -1.0f, std::move(fn));
}
void Behaviour::InvokeRepeating(std::string_view method, float delay, float rate, std::function<void()> fn) {
    World::Get().AddInvoke(*this, method, delay, rate, std::move(fn));
}
void Behaviour::CancelInvoke(const std::string& method) { World::Get().CancelInvokesOf(*this, &method); }
void Behaviour::CancelInvoke() { World::Get().CancelInvokesOf(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& method) const { return World::Get().HasInvoke(*this, method); }

}  // namespace engine
