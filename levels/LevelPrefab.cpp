/*
 * Logs the name of a level's root object when it initialises.
 */
#include "levels/LevelPrefab.h"

#include "engine/core/Log.h"

void LevelPrefab::OnSceneLoadComplete() {
    engine::Log("Initalized Level: " + sceneObject().name);
}
