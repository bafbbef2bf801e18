#include "levels/SceneUnloader.h"

#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/WorldAccess.h"
#include "framework/managers/MainManager.h"
#include "framework/GameDescription.h"

namespace {

void StartRootManager() {
    Tandrix::Managers::MainManager* root = Tandrix::Managers::MainManager::Existing();
    if (!root) {
        engine::LogError("SceneUnloader: \"ManagerScene\" holds no MainManager, the game cannot start");
        return;
    }
    // Its own SDK-ready listener may already have started it; it must run once.
    if (!root->initialized()) root->Initialize();
}

}  // namespace

void SceneUnloader::Start() {
    StartCoroutine(UnloadScenes());
}

engine::Routine SceneUnloader::UnloadScenes() {
    engine::World& world = engine::CurrentWorld();
    engine::SceneManager& scenes = engine::SceneManager::Get();
    // By name: a scene may be gone by the time its turn comes.
    std::vector<std::string> names;
    for (auto& s : engine::ScenesOf(world)) names.push_back(s->name());
    bool managerFound = false;
    for (const std::string& name : names) {
        if (name == Tandrix::Game().emptyScene) continue;
        if (name == Tandrix::Game().managerScene) {
            managerFound = true;
            continue;
        }
        engine::Scene* scene = engine::FindScene(world, name);
        if (!scene) continue;
        std::shared_ptr<engine::AsyncOperation> op = scenes.UnloadSceneAsync(*scene);
        while (!op->isDone()) co_await engine::NextFrame{};
    }
    if (!managerFound) {
        std::shared_ptr<engine::AsyncOperation> op =
            scenes.LoadSceneAsync(Tandrix::Game().managerScene, engine::LoadSceneMode::Additive);
        while (!op->isDone()) co_await engine::NextFrame{};
        // The scene manager has logged why; staying here keeps something on screen.
        if (op->failed()) co_return;
    }
    StartRootManager();
    if (engine::Scene* empty = engine::FindScene(world, Tandrix::Game().emptyScene)) scenes.UnloadSceneAsync(*empty);
}
