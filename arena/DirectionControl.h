#pragma once
// On every character: whether it is heading for its pass-direction point, in which case every
// bridge step lets it through.

#include <cstdint>

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

class BridgeControl;

class DirectionControl : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> passDirection;
    float detectionAngleThreshold = 30;
    bool samedir = false;
    UnitType charactertype = UnitType::Player;
    EnemyType _enemyType = EnemyType::None;
    // Movement behaviours of the characters; they implement ArenaCharacter.
    engine::Ref<engine::Behaviour> _aiMovement;
    engine::Ref<engine::Behaviour> _playerMovement;
    int32_t indexBridge = 0;
    bool multigame = false;
    engine::Ref<BridgeControl> tempbridge;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Decides whether the character may pass through steps now and switches the collisions.
    bool SameDirection();
    void DirectionSet();

private:
    engine::Collider* OwnCollider() const;
    BridgeControl* CurrentBridge() const;
};
