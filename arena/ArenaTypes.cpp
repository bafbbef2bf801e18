/*
 * Makes the arena known to the engine and framework in a single call. Ids are declared first, then
 * the camera hook is added, then enumerations and component types are registered under the names
 * that content files use. A component or enumerator that content should be able to name needs its
 * entry here.
 */
#include "arena/ArenaTypes.h"
#include "arena/RivalDifficulty.h"

#include "arena/AreaControl.h"
#include "arena/ArenaCameraViews.h"
#include "arena/ArenaEnums.h"
#include "arena/ArenaIds.h"
#include "arena/BackpackController.h"
#include "arena/BlackoutController.h"
#include "arena/StackSway.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "arena/ButtonController.h"
#include "arena/CastleController.h"
#include "arena/CollectableController.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "arena/CollisionIgnore.h"
#include "arena/ColorChanger.h"
#include "arena/DirectionControl.h"
#include "arena/EnvorimentScriptable.h"
#include "arena/IngameManager.h"
#include "arena/TriggerSuccess.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

void RegisterArenaTypes() {
    DeclareArenaIds();
    // Passes the function itself rather than calling it, because Register needs a camera system
    // and there is none at hand here.
    CameraSystem::AddGameViews(&ArenaCameraViews::Register);
    // The strings are the content's spelling and stand apart from the C++ names, so renaming an
    // enumerator in code must leave its string alone.
    engine::RegisterEnum<UnitType>("UnitType",
                                   {{"Enemy", UnitType::Enemy}, {"Player", UnitType::Player}, {"None", UnitType::None}});
    engine::RegisterEnum<EnemyType>("EnemyType", {{"None", EnemyType::None},
                                                  {"Enemy1", EnemyType::Enemy1},
                                                  {"Enemy2", EnemyType::Enemy2},
                                                  {"Enemy3", EnemyType::Enemy3}});
    // These numbers do not line up with EnemyType: Enemy2 is 3 here but 2 there, and Enemy3 is 4
    // against 3. Convert between the two by case, not by cast.
    engine::RegisterEnum<FloorType>("FloorType", {{"None", FloorType::None},
                                                  {"Player", FloorType::Player},
                                                  {"Enemy", FloorType::Enemy},
                                                  {"Enemy2", FloorType::Enemy2},
                                                  {"Enemy3", FloorType::Enemy3}});
    engine::RegisterEnum<MovingState>("MovingState", {{"Collecting", MovingState::Collecting},
                                                      {"MovingBridge", MovingState::MovingBridge},
                                                      {"CrossBridge", MovingState::CrossBridge},
                                                      {"Attack", MovingState::Attack},
                                                      {"GotoTower", MovingState::GotoTower}});
    engine::RegisterType<IngameManager>("IngameManager");
    engine::RegisterType<AreaControl>("AreaControl");
    engine::RegisterType<EnvorimentScriptable>("EnvorimentScriptable");
    engine::RegisterType<RivalDifficulty>("RivalDifficulty");
    engine::RegisterType<TriggerSuccess>("TriggerSuccess");
    engine::RegisterType<CastleController>("CastleController");
    engine::RegisterType<ButtonController>("ButtonController");
    engine::RegisterType<CollectableSpawner>("CollectableSpawner");
    engine::RegisterType<CollectableHolder>("CollectableHolder");
    engine::RegisterType<CollectableController>("CollectableController");
    engine::RegisterType<ColorChanger>("ColorChanger");
    // The string names the type only. Its fields come from the type's own Reflect, which for this
    // one lists _unitType, enemyType, CollectablePos and Companion.
    engine::RegisterType<BackpackController>("BackpackController");
    engine::RegisterType<StackSway>("StackSway");
    engine::RegisterType<BridgeControl>("BridgeControl");
    engine::RegisterType<BrickPlacer>("BrickPlacer");
    engine::RegisterType<DirectionControl>("DirectionControl");
    engine::RegisterType<CollisionIgnore>("CollisionIgnore");
    engine::RegisterType<BlackoutController>("BlackoutController");
}
