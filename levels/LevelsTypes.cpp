/*
 * Ties the level components and the LevelTypes enumeration to fixed strings, and lets an event
 * with an int argument call SetLevel by name.
 */
#include "levels/LevelsTypes.h"

#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "levels/GameManager.h"
#include "levels/LevelLoader.h"
#include "levels/LevelManager.h"
#include "levels/LevelPrefab.h"
#include "levels/LevelSetter.h"
#include "levels/LevelTypes.h"
#include "levels/SceneLoader.h"
#include "levels/SceneUnloader.h"

void RegisterLevelsTypes() {
    // Each string is paired with its value by hand, so a new enumerator needs its own pair here.
    engine::RegisterEnum<LevelTypes>(
        "LevelTypes",
        {{"None", LevelTypes::None}, {"Scene", LevelTypes::Scene}, {"Prefab", LevelTypes::Prefab}});
    engine::RegisterType<GameManager>("GameManager");
    engine::RegisterType<LevelManager>("LevelManager");
    engine::RegisterType<LevelLoader>("LevelLoader");
    engine::RegisterType<LevelPrefab>("LevelPrefab");
    engine::RegisterType<LevelSetter>("LevelSetter");
    engine::RegisterType<SceneUnloader>("SceneUnloader");
    engine::RegisterType<SceneLoader>("SceneLoader");
    // Level-select buttons call it with the level as an int argument.
    engine::RegisterEventMethod("LevelSetter", "SetLevel",
                                [](engine::Component& c, const engine::PersistentCall& call) {
                                    // The cast is unchecked: it relies on this entry being looked
                                    // up only for the type registered as "LevelSetter".
                                    static_cast<LevelSetter&>(c).SetLevel(call.intValue);
                                });
}
