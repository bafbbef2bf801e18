#pragma once
// A team's castle: hit points shown as a number and as the fill level of its mesh. Bricks thrown
// in by other teams take points (0.25 s after they leave), bricks from the own heal pad give them
// back; a castle at 0 points falls on the next hit.

#include <cstdint>

#include "arena/ArenaEnums.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"

class CollectableSpawner;

class CastleController : public engine::Behaviour {
public:
    int32_t CastleHP = 1;
    int32_t maxhp = 0;
    engine::Ref<engine::Text> HPText;
    bool done = false;
    UnitType castleType = UnitType::Enemy;
    EnemyType enemyType = EnemyType::None;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SceneObject> tower;
    engine::Ref<engine::Renderer> castleMesh;
    float multiplyamount = 0;
    int32_t troop = 0;
    engine::Ref<engine::SceneObject> CastleCrash;
    engine::Ref<engine::SpriteRenderer> activateRing;
    // The computer character of this castle's team; deactivated when the castle falls.
    engine::Ref<engine::Behaviour> attachedAI;
    engine::Ref<CollectableSpawner> collectableSpawner;
    // Sparks and chips where a brick strikes (optional).
    engine::Ref<engine::ParticleSystem> hitFX;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    // Schedules a hit of amount points 0.25 s of game time from now.
    void GetDamage(int amount);
    void Heal(int amount);
    void ActivateRing();
    void DectivateRing();
    // A brick that concerns the player struck: chips fly, a knock is heard, the camera jolts.
    void HitFeedback();

    // The share of the enemy castles' starting points already taken (0 at the start, 1 when all
    // have fallen), over the enemy castles of the loaded levels. Raised as ProgressChange (in
    // thousandths) whenever an enemy castle's points change.
    static float EnemyProgress();

    // Fallen (inactive) castles still count towards the progress: listed from creation to destruction.
    void Awake() override;
    void OnDestroy() override;

private:
    void ReportProgress() const;
    void HitStep(int amount);
    void Fall();
    void ShowState();
};
