#include "levels/LevelLoader.h"

#include <exception>
#include <stdexcept>

#include "engine/core/Log.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "levels/LevelManager.h"

void LevelLoader::Reflect(engine::FieldVisitor& v) {
    v.Field("levelManager", levelManager);
}

void LevelLoader::Awake() {
    try {
        if (!levelManager) throw engine::MissingReference("the levelManager asset is not set");
        levelManager->Initialize();
    } catch (const std::exception& e) {
        // The loader scene must still go and the transition open, or the game is stuck behind it.
        engine::LogError("LevelLoader on " + sceneObject().name +
                         ": the level could not be loaded: " + e.what());
        MarkNothingToLoad();
        UnloadLevel();
    }
}

void LevelLoader::LoadLevel(const std::string& levelScene, engine::LoadSceneMode mode,
                            std::function<void()> callback) {
    loadFinished_ = std::make_shared<bool>(false);
    // The root manager outlives this loader's scene; without one the loader itself hosts the load.
    engine::Behaviour* host = Tandrix::Managers::MainManager::Existing();
    if (!host) host = this;
    host->StartCoroutine(LoadLevelRoutine(levelScene, mode, std::move(callback), loadFinished_));
}

void LevelLoader::MarkNothingToLoad() {
    loadFinished_ = std::make_shared<bool>(true);
}

void LevelLoader::UnloadLevel() {
    if (unloadStarted_) return;
    unloadStarted_ = true;
    StartCoroutine(UnloadLevelRoutine());
}

engine::Routine LevelLoader::LoadLevelRoutine(std::string levelScene, engine::LoadSceneMode mode,
                                              std::function<void()> callback,
                                              std::shared_ptr<bool> finished) {
    // Set however the routine ends: done, failed, thrown or stopped.
    struct MarkFinished {
        std::shared_ptr<bool> flag;
        ~MarkFinished() {
            if (flag) *flag = true;
        }
    } mark{std::move(finished)};
    std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::Get().LoadSceneAsync(levelScene, mode);
    while (!op->isDone()) co_await engine::NextFrame{};
    if (!op->failed() && callback) callback();
}

engine::Routine LevelLoader::UnloadLevelRoutine() {
    co_await engine::WaitForSeconds{kMinimumSeconds};
    // A slow level keeps the loader (and the transition closed) until it is in.
    co_await engine::WaitUntil{[this] { return levelLoadFinished(); }};
    if (engine::Scene* own = sceneObject().scene()) engine::SceneManager::Get().UnloadSceneAsync(*own);
    Tandrix::Managers::Events::EventRunner::LoadSceneFinish();
}
