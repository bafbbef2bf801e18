/*
 * Queues scene loads and unloads and carries them out after the late update. Requests wait in
 * pending_ until OnAfterLateUpdate finds them due and hands them to Execute, which turns a name or
 * index into a path and goes on to DoLoad or DoUnload. LoadSceneNow and UnloadScene reach those
 * two directly, without the queue. Listeners run from inside both and may call back into this
 * class, so listener lists are copied and requests are taken out of the queue before use.
 */
#include "engine/content/SceneManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Get() { return World::Get().GetSystem<SceneManager>(); }

// ---- build list ---------------------------------------------------------------------------------

void SceneManager::SetBuildList(std::vector<std::string> scenePaths) {
    buildList_.clear();
    for (auto& p : scenePaths) buildList_.push_back(Content::NormalizePath(p));
    buildListRead_ = true;
}

const std::vector<std::string>& SceneManager::buildList() {
    if (!buildListRead_) {
        // Set before the attempt, so a broken build list is logged once and not read again; the
        // list then stays empty and every build index is out of range.
        buildListRead_ = true;
        try {
            buildList_ = Content::ReadBuildList();
        } catch (const ContentError& e) {
            LogError(e.what());
        }
    }
    return buildList_;
}

// Paths are tried over the whole list before names, so an exact path wins over a scene name. If
// entries 1 and 4 share a scene name, that name gives 1.
int SceneManager::BuildIndexOf(const std::string& nameOrPath) {
    auto& list = buildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == nameOrPath) return static_cast<int>(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (Content::SceneNameFromPath(list[i]) == nameOrPath) return static_cast<int>(i);
    return -1;
}

// Tries the text as given and then, if it looks like a path, in normalized form. A path outside
// the build list is accepted with buildIndex -1; a bare name has to be in the list.
void SceneManager::Resolve(const std::string& nameOrPath, std::string& path, int& buildIndex) {
    buildIndex = BuildIndexOf(nameOrPath);
    if (buildIndex >= 0) {
        path = buildList_[static_cast<size_t>(buildIndex)];
        return;
    }
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json")) {
        path = Content::NormalizePath(nameOrPath);
        buildIndex = BuildIndexOf(path);
        return;
    }
    throw ContentError("build.json", "", "", "no scene named \"" + nameOrPath + "\" in the build list");
}

// ---- requests -----------------------------------------------------------------------------------

std::shared_ptr<AsyncOperation> SceneManager::Queue(Request r) {
    r.op = std::make_shared<AsyncOperation>();
    // Ordinary requests complete at the end of this frame, asynchronous ones in a later frame.
    r.readyFrame = world_.time().frameCount + (r.async ? 1 : 0);
    auto op = r.op;
    pending_.push_back(std::move(r));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    // The braces fill Request in declaration order, so a field added in the middle would shift the
    // values in all these calls.
    return Queue({true, false, 0, nameOrPath, -1, mode, nullptr, nullptr});
}
std::shared_ptr<AsyncOperation> SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    // The empty name makes Execute use the index. A negative index becomes -2, apart from the -1
    // that name requests carry, and is rejected when the request runs, not here.
    return Queue({true, false, 0, "", buildIndex < 0 ? -2 : buildIndex, mode, nullptr, nullptr});
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath, LoadSceneMode mode) {
    return Queue({true, true, 0, nameOrPath, -1, mode, nullptr, nullptr});
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return Queue({true, true, 0, "", buildIndex < 0 ? -2 : buildIndex, mode, nullptr, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
    return Queue({false, true, 0, scene.name(), -1, LoadSceneMode::Additive, &scene, nullptr});
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& nameOrPath) {
    // The scene is looked up now, not when the request runs, so a scene whose load is still queued
    // cannot be the target.
    return Queue({false, true, 0, nameOrPath, -1, LoadSceneMode::Additive, world_.FindScene(nameOrPath), nullptr});
}

void SceneManager::OnAfterLateUpdate() {
    const long long frame = world_.time().frameCount;
    // Requests made by the callbacks of this pass join it when they are due.
    for (size_t i = 0; i < pending_.size();) {
        // An asynchronous request made in frame 100 carries 101 and waits here; an ordinary one
        // carries 100 and is due at once. One made after its frame's pass is picked up by the next
        // pass.
        if (pending_[i].readyFrame > frame) {
            ++i;
            continue;
        }
        // Taken out before it runs, since callbacks may append to pending_ and move its storage. i
        // stays put because the erase slides the next request into its place.
        Request r = std::move(pending_[i]);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        Execute(r);
    }
}

void SceneManager::Execute(Request& r) {
    if (!r.load) {
        // IsLoaded compares addresses only, so a pointer to a scene that has since been unloaded
        // is not read through.
        if (!r.scene || !IsLoaded(r.scene)) {
            LogError("Cannot unload scene \"" + r.nameOrPath + "\": it is not loaded");
            r.op->Complete(true);
            return;
        }
        DoUnload(*r.scene);
        r.op->Complete(false);
        return;
    }
    try {
        std::string path;
        int index = -1;
        if (r.nameOrPath.empty()) {
            auto& list = buildList();
            if (r.buildIndex < 0 || r.buildIndex >= static_cast<int>(list.size()))
                throw ContentError("build.json", "", "", "build index " + std::to_string(r.buildIndex) + " is outside the build list of " +
                                                            std::to_string(list.size()) + " scenes");
            index = r.buildIndex;
            path = list[static_cast<size_t>(index)];
        } else {
            Resolve(r.nameOrPath, path, index);
        }
        DoLoad(path, index, r.mode);
    } catch (const ContentError& e) {
        LogError(e.what());
        // Counts queued loads only; LoadSceneNow passes its error to the caller, and failed
        // unloads are just logged.
        ++failedLoads_;
        lastLoadError_ = e.what();
        r.op->Complete(true);
        return;
    }
    r.op->Complete(false);
}

Scene& SceneManager::LoadSceneNow(const std::string& nameOrPath, LoadSceneMode mode) {
    std::string path;
    int index = -1;
    Resolve(nameOrPath, path, index);
    return DoLoad(path, index, mode);
}

Scene& SceneManager::DoLoad(const std::string& path, int buildIndex, LoadSceneMode mode) {
    Scene& s = world_.CreateScene(Content::SceneNameFromPath(path), path);
    s.buildIndex = buildIndex;
    world_.BeginAwakeBatch();
    try {
        world_.GetSystem<AssetDatabase>().BuildSceneInto(path, s);
    } catch (...) {
        // Removed while the batch is still open, so the half-built scene is gone by the time the
        // batch ends.
        world_.UnloadSceneImmediate(s);
        world_.EndAwakeBatch();
        throw;
    }
    if (mode == LoadSceneMode::Single) {
        // Collected first because unloading changes the list being walked. An unload listener may
        // itself unload one of the others, hence the check before each DoUnload.
        std::vector<Scene*> others;
        for (auto& o : world_.scenes())
            if (o.get() != &s) others.push_back(o.get());
        for (Scene* o : others)
            if (IsLoaded(o)) DoUnload(*o);
        world_.SetActiveScene(&s);
    }
    // New behaviours wake here, after a single load has removed the other scenes and made this one
    // active.
    world_.EndAwakeBatch();
    // A copy, so that listeners may add or remove listeners: one added now first hears the next
    // load, and one removed now is still called this time.
    auto listeners = loaded_;
    for (auto& l : listeners)
        Guard(nullptr, "sceneLoaded", [&] { l.fn(s, mode); });
    return s;
}

void SceneManager::DoUnload(Scene& s) {
    // Copied first, since s is gone by the time the listeners are called.
    SceneInfo info{s.name(), s.path(), s.buildIndex};
    world_.UnloadSceneImmediate(s);
    auto listeners = unloaded_;
    for (auto& l : listeners)
        Guard(nullptr, "sceneUnloaded", [&] { l.fn(info); });
}

bool SceneManager::UnloadScene(Scene& scene) {
    if (!IsLoaded(&scene)) {
        LogError("Cannot unload scene \"" + scene.name() + "\": it is not loaded");
        return false;
    }
    DoUnload(scene);
    return true;
}

bool SceneManager::UnloadScene(const std::string& nameOrPath) {
    Scene* s = world_.FindScene(nameOrPath);
    if (!s) {
        LogError("Cannot unload scene \"" + nameOrPath + "\": it is not loaded");
        return false;
    }
    DoUnload(*s);
    return true;
}

// ---- loaded scenes ------------------------------------------------------------------------------

bool SceneManager::IsLoaded(const Scene* s) const {
    for (auto& o : world_.scenes())
        if (o.get() == s) return true;
    return false;
}

Scene* SceneManager::GetActiveScene() const { return world_.activeScene(); }

bool SceneManager::SetActiveScene(Scene& scene) {
    if (!IsLoaded(&scene)) return false;
    world_.SetActiveScene(&scene);
    return true;
}

int SceneManager::sceneCount() const { return static_cast<int>(world_.scenes().size()); }

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= sceneCount())
        throw std::out_of_range("Scene index " + std::to_string(index) + " is outside the " + std::to_string(sceneCount()) + " loaded scenes");
    return world_.scenes()[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : world_.scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneByPath(const std::string& path) const {
    for (auto& s : world_.scenes())
        if (s->path() == path) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
    // Passing -1 finds the first scene that was loaded from outside the build list.
    for (auto& s : world_.scenes())
        if (s->buildIndex == buildIndex) return s.get();
    return nullptr;
}

// ---- listeners ----------------------------------------------------------------------------------

int SceneManager::AddSceneLoaded(LoadedListener fn) {
    // Both kinds of listener draw from one counter, so an id belongs to only one of the two lists
    // and removing it from the other does nothing.
    loaded_.push_back({nextListener_, std::move(fn)});
    return nextListener_++;
}
void SceneManager::RemoveSceneLoaded(int id) {
    loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), [&](auto& l) { return l.id == id; }), loaded_.end());
}
int SceneManager::AddSceneUnloaded(UnloadedListener fn) {
    unloaded_.push_back({nextListener_, std::move(fn)});
    return nextListener_++;
}
void SceneManager::RemoveSceneUnloaded(int id) {
    unloaded_.erase(std::remove_if(unloaded_.begin(), unloaded_.end(), [&](auto& l) { return l.id == id; }), unloaded_.end());
}

}  // namespace engine
