/*
 * Picks the authored level for the stored progress and has it loaded. LevelLoader::Awake calls
 * Initialize, which reads the progress and the level order, repairs the order if needed and goes
 * on to LoadLevel. That removes the previous level, then hands the loader a scene and a completion
 * callback. The callback runs when the scene is in: SceneCompletion only announces the level,
 * while TemplateCompletion first copies the chosen template into the holder scene. What to remove
 * next time is remembered on the root manager, not here.
 */
#include "levels/LevelManager.h"

#include <stdexcept>

#include "engine/content/Instantiate.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Find.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "levels/LevelLoader.h"
#include "levels/LevelPrefab.h"
#include "levels/LevelSeed.h"

using Tandrix::Managers::MainManager;
using namespace Tandrix::Managers::Events;

namespace {

const char* LevelTypeName(LevelTypes t) {
    switch (t) {
        case LevelTypes::None:
            return "None";
        case LevelTypes::Scene:
            return "Scene";
        case LevelTypes::Prefab:
            return "Prefab";
    }
    return "unknown";
}

// Throws instead of returning null. On the way through Initialize the exception is caught in
// LevelLoader::Awake, which logs it and still takes the loader scene away.
MainManager& RootManager(const char* who) {
    MainManager* root = MainManager::Existing();
    if (!root)
        throw std::logic_error(std::string(who) + ": no MainManager is loaded (the manager scene must be)");
    return *root;
}

// Without a bus nothing is raised. The record is a local of the caller, so its address is good
// only until this call returns.
void RaiseLevelLoaded(LevelLoadedArgs& args) {
    if (EventManager* bus = EventRunner::Bus()) bus->InvokeEvent(EventTypes::LevelLoaded, &args);
}

}  // namespace

// levelId, levelList and levelLoader are left out: they are run-time state, filled by Initialize
// and LoadLevel.
void LevelManager::Reflect(engine::FieldVisitor& v) {
    v.Field("levelType", levelType);
    v.Field("levelPrefabs", levelPrefabs);
    v.Field("prefabLevelScene", prefabLevelScene);
    v.Field("managerScene", managerScene);
    v.Field("scenes", scenes);
    v.Field("useManagerSceneLightingSettings", useManagerSceneLightingSettings);
    v.Field("isRandomAfterFinish", isRandomAfterFinish);
    v.Field("loopStartIndex", loopStartIndex);
}

int LevelManager::LevelCount() const {
    switch (levelType) {
        case LevelTypes::Scene:
            return static_cast<int>(scenes.size());
        case LevelTypes::Prefab:
            return static_cast<int>(levelPrefabs.size());
        case LevelTypes::None:
            break;
    }
    return 0;
}

// C++ gives the remainder the sign of the dividend: -1 % 5 is -1, which becomes 4 here. n must not
// be zero.
int LevelManager::FloorMod(int64_t value, int n) {
    int64_t r = value % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

// "levels/Cave.scene.json" gives "Cave", and "levels/Cave.v2.txt" gives "Cave.v2", as only the
// last extension goes.
std::string LevelManager::NameFromPath(const std::string& buildPath) {
    size_t slash = buildPath.find_last_of('/');
    std::string file = slash == std::string::npos ? buildPath : buildPath.substr(slash + 1);
    static constexpr std::string_view kSceneExtension = ".scene.json";
    if (file.size() > kSceneExtension.size() && file.ends_with(kSceneExtension))
        return file.substr(0, file.size() - kSceneExtension.size());
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Three authored levels give 0, 1, 2. Saving replaces whatever list was stored before.
void LevelManager::CreateLevelList() {
    levelList.levels.clear();
    int n = LevelCount();
    levelList.levels.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) levelList.levels.push_back(i);
    levelList.Save();
}

void LevelManager::Initialize() {
    // A damaged or edited file must not start the count below the first level.
    levelId = engine::Prefs::GetIntInRange(kLevelKey, 0, 0, INT32_MAX);
    const int n = LevelCount();
    std::string problem;
    if (std::optional<LevelList> stored = LevelList::Load(&problem)) {
        levelList = std::move(*stored);
        // With 5 authored levels and a stored list of 3, progress 2 gets a new list, while
        // progress 7 keeps the stored one: past the first pass its length may differ, and
        // ChooseLevelIndex folds both the position and the entry into range.
        const bool authoredLevels = levelType == LevelTypes::Scene || levelType == LevelTypes::Prefab;
        // The authored levels changed while the player is still in the first pass.
        if (authoredLevels && static_cast<int>(levelList.levels.size()) != n && levelId < n) {
            CreateLevelList();
        } else if (levelList.levels.empty() && n > 0) {
            engine::Log("LevelList: the stored list is empty, making a new one");
            CreateLevelList();
        }
    } else {
        if (!problem.empty())
            engine::Log("LevelList: the stored value is not a level list (" + problem +
                        "), making a new one");
        engine::Log("Create level List");
        CreateLevelList();
    }
    LoadLevel();
}

// Wraps twice, first the progress over the list, then the entry over the authored levels. With the
// list 3, 7, 2, progress 4 and 5 levels: 4 mod 3 is position 1, its entry is 7, and 7 mod 5 gives
// level 2. The second wrap keeps an old list usable after levels were removed.
int LevelManager::ChooseLevelIndex() const {
    const int count = LevelCount();
    const int n = static_cast<int>(levelList.levels.size());
    if (n == 0 || count == 0) return -1;
    return FloorMod(levelList.levels[static_cast<size_t>(FloorMod(levelId, n))], count);
}

void LevelManager::LoadLevel() {
    engine::World& world = engine::CurrentWorld();
    // The newest loader: an older loader scene may still be on its way out.
    std::vector<LevelLoader*> loaders = engine::FindObjectsOfType<LevelLoader>(world);
    levelLoader = loaders.empty() ? nullptr : loaders.back();
    LevelLoader* loader = levelLoader.get();
    if (!loader) throw std::logic_error("LevelManager.LoadLevel: no LevelLoader is loaded");
    MainManager& root = RootManager("LevelManager.LoadLevel");

    if (LevelCount() == 0) {
        engine::Log(std::string("LevelManager: no levels are authored for level type ") +
                    LevelTypeName(levelType) + ", nothing to load");
        // No load will set the finished flag here, so it is set at once and the loader scene can
        // leave after its minimum time.
        loader->MarkNothingToLoad();
        loader->UnloadLevel();
        return;
    }
    // Levels exist at this point, so -1 can only mean an empty list; the new list makes the later
    // index valid.
    if (ChooseLevelIndex() < 0) CreateLevelList();
    // Comes after the early return, so an attempt is counted only when there is a level to load.
    LevelSeed::Get().LevelLoading(levelId);

    engine::SceneManager& scenesManager = engine::SceneManager::Get();
    std::string sceneToLoad;
    std::function<void()> completion;
    if (levelType == LevelTypes::Scene) {
        // The previous scene must be looked up before SetLastLoadedScene below overwrites its
        // path.
        if (!root.LastLoadedScene().empty())
            if (engine::Scene* previous = engine::FindScene(world, root.LastLoadedScene()))
                scenesManager.UnloadSceneAsync(*previous);
        const SceneReference& chosen = scenes[static_cast<size_t>(ChooseLevelIndex())];
        root.SetLastLoadedScene(chosen.scenePath);
        sceneToLoad = chosen.scenePath;
        completion = [this] { SceneCompletion(); };
    } else {
        // The holder goes by the immediate unload, not the asynchronous one, because the same
        // scene is loaded again below and TemplateCompletion finds it by name.
        if (root.LastLoadedScenePrefab()) {
            if (engine::Scene* holder = engine::FindScene(world, NameFromPath(prefabLevelScene.scenePath)))
                scenesManager.UnloadScene(*holder);
            // Usually it went with its scene; then there is nothing left to destroy.
            if (engine::SceneObject* copy = root.LastLoadedScenePrefab()) engine::DestroyImmediate(world, copy);
        }
        sceneToLoad = prefabLevelScene.scenePath;
        completion = [this] { TemplateCompletion(); };
    }
    // Sets up the unfinished flag that the unload routine waits on; without a flag the loader
    // counts the load as finished.
    loader->LoadLevel(sceneToLoad, engine::LoadSceneMode::Additive, std::move(completion));
    loader->UnloadLevel();
}

void LevelManager::SceneCompletion() {
    LevelLoadedArgs args(loopStartIndex, LevelCount(), isRandomAfterFinish, true,
                         useManagerSceneLightingSettings);
    RaiseLevelLoaded(args);
}

void LevelManager::TemplateCompletion() {
    engine::World& world = engine::CurrentWorld();
    // Whatever level markers the holder scene came with go, so that only the chosen copy exists.
    std::vector<engine::Ref<LevelPrefab>> markers;
    for (LevelPrefab* p : engine::FindObjectsOfType<LevelPrefab>(world)) markers.emplace_back(p);
    for (auto& ref : markers)
        if (LevelPrefab* p = ref.get()) {
            engine::DestroyImmediate(world, &p->sceneObject());
            p->Dispose();
        }

    // Chosen afresh when the load ends, from the same levelId and levelList, so neither should
    // change while the holder scene is loading.
    const int index = ChooseLevelIndex();
    if (index < 0) throw std::logic_error("LevelManager: the level list is empty, no template to copy");
    // The index is within levelPrefabs, as ChooseLevelIndex wraps by its size, but the authored
    // slot itself may be unset.
    engine::SceneObject* original = levelPrefabs[static_cast<size_t>(index)].get();
    if (!original)
        throw engine::MissingReference("LevelManager: levelPrefabs[" + std::to_string(index) + "] of " +
                                       path + " is not set");
    const std::string holderName = NameFromPath(prefabLevelScene.scenePath);
    engine::Scene* holder = engine::FindScene(world, holderName);
    if (!holder)
        throw std::logic_error("LevelManager: the holder scene \"" + holderName + "\" is not loaded");

    // Copying with the holder as the active scene makes the copy one of its roots from the start.
    engine::Scene* previousActive = engine::ActiveScene(world);
    engine::SetActiveScene(world, holder);
    engine::SceneObject* copy = nullptr;
    try {
        copy = engine::Instantiate(*original);
    } catch (...) {
        // The active scene is put back on failure too, or later objects could be created in the
        // holder scene.
        engine::SetActiveScene(world, previousActive);
        throw;
    }
    engine::SetActiveScene(world, previousActive);

    MainManager& root = RootManager("LevelManager");
    // Both records are read by the next LoadLevel: the copy tells it that a holder scene has to be
    // cleared first.
    root.SetLastLoadedScenePrefab(copy);
    root.SetLastLoadedScene(prefabLevelScene.scenePath);
    LevelLoadedArgs args(loopStartIndex, LevelCount(), isRandomAfterFinish, false,
                         useManagerSceneLightingSettings);
    RaiseLevelLoaded(args);
}
