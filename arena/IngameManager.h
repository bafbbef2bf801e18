#pragma once
// The level's arena manager: islands, bridges, tower and pass-direction points, the colliders of
// every bridge step; paints the islands and decides when fallen towers win a multi-island level.

#include <cstdint>
#include <vector>

#include "arena/ArenaEnums.h"
#include "arena/EnvorimentScriptable.h"
#include "arena/RivalDifficulty.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/Singleton.h"

class BridgeControl;

class IngameManager : public Tandrix::Utility::Singleton<IngameManager> {
public:
    // One bridge of a multi-island arena and the two teams it joins.
    struct IslandSpecs {
        engine::Ref<BridgeControl> bridge;
        std::vector<EnemyType> EnemyTypes;                    // exactly two
        std::vector<engine::Ref<engine::Transform>> directionRef;  // parallel to EnemyTypes
        void Reflect(engine::FieldVisitor& v);
    };

    engine::Ref<engine::Transform> AITowerPos;
    engine::Ref<engine::Transform> PlayerTowerPos;
    std::vector<engine::Ref<engine::Collider>> AICollisions;
    std::vector<engine::Ref<engine::Collider>> PlayerCollisions;
    std::vector<engine::Ref<engine::BoxCollider>> ALlCollision;  // filled by the steps
    std::vector<engine::Ref<engine::Transform>> aiDirectionPos;
    engine::Ref<engine::Transform> playerDirectionPos;
    std::vector<engine::Ref<engine::MeshRenderer>> _island;
    engine::Ref<::EnvorimentScriptable> EnvorimentScriptable;
    // How the computer teams play this level; none: the defaults.
    engine::Ref<RivalDifficulty> rivalDifficulty;
    std::vector<engine::Ref<BridgeControl>> bridges;
    bool multiIsland = false;
    std::vector<IslandSpecs> multigameBridges;
    int32_t towerDestroyed = 0;
    bool done = false;
    bool hexagon = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // A random bridge touching type's island, or nullptr when no remaining bridge does.
    BridgeControl* GetBridge(EnemyType type);
    // enemyType's pass-direction point on bc; the first spec's first point when bc is not listed;
    // nullptr with no specs.
    engine::Transform* GetDirectionMulti(const BridgeControl* bc, EnemyType enemyType);
    // A team's pass-direction point in a single-island arena; nullptr when the point is missing.
    engine::Transform* GetDirection(UnitType type, EnemyType enemyType);
    int32_t GetIndexOfPlayerBridge(const BridgeControl* tempBridgeControl) const;

    void OpenForPlayer(engine::Collider& character);
    void CloseForPlayer(engine::Collider& character, UnitType type);
    void CloseForEnemy(engine::Collider& character);

    void TowerCrashed(Tandrix::Managers::Events::EventArgs* args);

private:
    void PaintIslands();
};
