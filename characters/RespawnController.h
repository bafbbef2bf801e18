#pragma once
// Puts a character that fell into the water back on its spawn point two seconds later and
// stands it up. Without an authored spawn point the character goes back to where it started.

#include "arena/ArenaEnums.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"

class RespawnController : public engine::Behaviour {
public:
    static constexpr float kRespawnDelay = 2.0f;

    engine::Ref<engine::Transform> SpawnPos;
    engine::Ref<engine::ParticleSystem> glowFX;
    UnitType currentType = UnitType::Player;  // the team; the body stands up whichever mover steers it

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

    void DownToWater();
    void GetToPlatform();

private:
    engine::Vector3 startPosition_;
    bool warned_ = false;
};
