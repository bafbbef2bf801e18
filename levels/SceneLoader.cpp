/*
 * Picks a scene name from the stored level and loads it in place of the open ones.
 */
#include "levels/SceneLoader.h"

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "levels/LevelManager.h"

void SceneLoader::Start() {
    // The modulo below needs at least one name.
    if (sceneNames.empty()) {
        engine::Log("SceneLoader on " + sceneObject().name + ": sceneNames is empty, nothing to load");
        return;
    }
    size_t index = 0;
    if (engine::Prefs::HasKey(LevelManager::kLevelKey)) {
        int level = engine::Prefs::GetInt(LevelManager::kLevelKey, 0);
        // With three names, level 7 gives 7 % 3 = 1, the second name.
        if (level >= 0)
            index = static_cast<size_t>(level) % sceneNames.size();
        else
            engine::Log("SceneLoader: ignoring the negative stored Level " + std::to_string(level));
    }
    engine::SceneManager::Get().LoadScene(sceneNames[index], engine::LoadSceneMode::Single);
}
