#pragma once
// A bridge: a row of steps joining two islands, with poles that show how many steps each side
// owns, and per-team gate data for computer characters in multi-island arenas.

#include <cstdint>
#include <vector>

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/render/MeshRenderer.h"
#include "framework/events/EventArgs.h"

class BrickPlacer;

class BridgeControl : public engine::Behaviour {
public:
    struct TypeGate {
        EnemyType EnemyTypes = EnemyType::None;
        engine::Ref<engine::Transform> EnterancePos;
        engine::Ref<engine::Transform> ExitPos;
        engine::Ref<engine::Transform> towerPos;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::Ref<engine::Transform> Enterence;
    engine::Ref<engine::Transform> Exit;
    std::vector<engine::Ref<BrickPlacer>> _placers;
    std::vector<engine::Ref<engine::MeshRenderer>> poles;
    float multiplyamount = 0;
    int32_t poolcount = 0;
    std::vector<TypeGate> GateInfos;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    int32_t GetGateInfo(EnemyType type) const;
    // The two ends swap for a character standing on the enemy island.
    engine::Transform* GetEnterence(FloorType floorType) const;
    engine::Transform* GetExit(FloorType floorType) const;
    void CheckCaptureAmount();
    void ColorPole1(float paintamount);
    void ColorPole2(float paintamount2);
    void ResetCollision(Tandrix::Managers::Events::EventArgs* args);
    // Authoring: the two gates enter from opposite ends. Throws std::out_of_range with fewer than two.
    void FIXINFOS();
};
