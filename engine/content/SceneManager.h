#pragma once
// Loading and unloading scenes by name, path or build index.
//
// An ordinary load completes at the end of the frame in which it was asked for, never inside the
// call. Asynchronous loads and unloads complete in a later frame, in the order they were started.
// A loaded scene's Awake / OnEnable callbacks have run before sceneLoaded listeners run and
// before its operation reports done. A single (non-additive) load builds the new scene first and
// then unloads the others, so a broken file leaves the loaded scenes as they were; the failure is
// one error line naming file, object and field, and the operation completes as failed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Routine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

// What is left of a scene once it is gone.
struct SceneInfo {
    std::string name, path;
    int buildIndex = -1;
};

class SceneManager final : public Subsystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // The current World's scene manager.
    static SceneManager& Get();

    // ---- build list ----------------------------------------------------------------------------
    // Read from the content root's "build.json" on first use unless set here.
    void SetBuildList(std::vector<std::string> scenePaths);
    const std::vector<std::string>& buildList();
    int sceneCountInBuildSettings() { return static_cast<int>(buildList().size()); }
    // Build index of a scene name or path, or -1.
    int BuildIndexOf(const std::string& nameOrPath);

    // ---- loads and unloads -----------------------------------------------------------------------
    // nameOrPath: a build-list scene name ("Level03"), its path, or any scene path under the root.
    std::shared_ptr<AsyncOperation> LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads inside the call (start-up); throws ContentError.
    Scene& LoadSceneNow(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);

    // Unloads inside the call; false (with an error line) when the scene is not loaded.
    bool UnloadScene(Scene& scene);
    bool UnloadScene(const std::string& nameOrPath);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& nameOrPath);

    // ---- loaded scenes ---------------------------------------------------------------------------
    Scene* GetActiveScene() const;
    bool SetActiveScene(Scene& scene);
    int sceneCount() const;
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByName(const std::string& name) const;
    Scene* GetSceneByPath(const std::string& path) const;
    Scene* GetSceneByBuildIndex(int buildIndex) const;

    // ---- listeners (called in the order added; a failing one is logged and the rest run) -------
    using LoadedListener = std::function<void(Scene&, LoadSceneMode)>;
    using UnloadedListener = std::function<void(const SceneInfo&)>;
    int AddSceneLoaded(LoadedListener fn);
    void RemoveSceneLoaded(int id);
    int AddSceneUnloaded(UnloadedListener fn);
    void RemoveSceneUnloaded(int id);

    void OnAfterLateUpdate() override;
    int pendingCount() const { return static_cast<int>(pending_.size()); }
    // Queued loads that failed (each is also logged), and the last one's message: a front end
    // must not sit on a frozen screen waiting for a scene that will never come.
    int failedLoadCount() const { return failedLoads_; }
    const std::string& lastLoadError() const { return lastLoadError_; }

private:
    struct Request {
        bool load = true;
        bool async = false;
        long long readyFrame = 0;
        std::string nameOrPath;
        int buildIndex = -1;  // load by index when >= 0 and nameOrPath is empty
        LoadSceneMode mode = LoadSceneMode::Single;
        Scene* scene = nullptr;  // unload target
        std::shared_ptr<AsyncOperation> op;
    };
    std::shared_ptr<AsyncOperation> Queue(Request r);
    void Execute(Request& r);
    Scene& DoLoad(const std::string& path, int buildIndex, LoadSceneMode mode);
    void DoUnload(Scene& s);
    // Scene path and build index of a name or path; throws ContentError.
    void Resolve(const std::string& nameOrPath, std::string& path, int& buildIndex);
    bool IsLoaded(const Scene* s) const;

    World& world_;
    bool buildListRead_ = false;
    std::vector<std::string> buildList_;
    std::vector<Request> pending_;
    int failedLoads_ = 0;
    std::string lastLoadError_;
    template <class F>
    struct Listener {
        int id;
        F fn;
    };
    std::vector<Listener<LoadedListener>> loaded_;
    std::vector<Listener<UnloadedListener>> unloaded_;
    int nextListener_ = 1;
};

}  // namespace engine
