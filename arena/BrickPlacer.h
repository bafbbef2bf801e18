#pragma once
// One bridge step: a fixed number of brick slots, owned by at most one team.

#include <vector>

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"

class BridgeControl;
class CollectableController;

class BrickPlacer : public engine::Behaviour {
public:
    struct BrickHoldPos {
        engine::Ref<engine::Transform> brickPos;  // its first child holds the laid brick
        engine::Ref<CollectableController> brick;
        EnemyType childBrickType = EnemyType::None;
        void Reflect(engine::FieldVisitor& v);
    };

    UnitType currentType = UnitType::None;
    EnemyType currentEnemy = EnemyType::None;
    std::vector<BrickHoldPos> brickHolder;
    engine::Ref<BridgeControl> _bridgeControl;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    // False when the team owns the step and every slot holds its bricks, and for a step without
    // slots (there is nowhere to lay a brick).
    bool CanPlaceBrick(UnitType type, EnemyType enemyType) const;
    // Lays go in the first free or foreign slot; nothing when go is null or there is no such slot.
    void AddBrick(CollectableController* go, UnitType type, EnemyType enemyType);
    bool CanPass(UnitType type, EnemyType enemyType) const;
    // The first slot that is empty or holds another team's brick; nullptr when there is none.
    BrickHoldPos* GetPos(UnitType type, EnemyType temptype);
    bool AllSame(UnitType type, EnemyType temptype) const;

private:
    bool Holds(const BrickHoldPos& slot, UnitType type, EnemyType enemyType) const;
};
