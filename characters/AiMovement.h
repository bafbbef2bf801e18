#pragma once
// A computer-controlled character (an enemy, or a companion on the player's team). It walks
// straight at one target point, postoGO; a five-state machine picks the next point, mostly on
// arrival: collect bricks on the own island until ten are carried, walk to a bridge, cross it
// laying bricks, walk to the tower and unload there, come back.
//
// Fallbacks so that a character is never stuck for ever: a bridge that cannot be resolved keeps
// it collecting with a new brick point; a leg that makes no progress for kStuckSeconds sends it
// back to collecting; a character with no floor under it for a while respawns like a fall into
// the water.

#include <cstdint>

#include "arena/ArenaCharacter.h"
#include "arena/ArenaEnums.h"
#include "arena/BackpackController.h"
#include "arena/BridgeControl.h"
#include "arena/CollectableSpawner.h"
#include "arena/DirectionControl.h"
#include "characters/AnimationController.h"
#include "characters/PlayerScriptable.h"
#include "characters/RagdollControl.h"
#include "characters/RespawnController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

class AiMovement : public Tandrix::Utility::QXMonoBehaviour, public ArenaCharacter {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;

    static constexpr float kArrivalDistance = 0.302f;
    static constexpr int kBricksForBridge = 10;
    static constexpr float kCheckInterval = 0.06f;
    static constexpr float kGetUpDelay = 1.0f;
    static constexpr float kStandDelay = 0.6f;
    static constexpr float kStandHeight = 0.14f;
    static constexpr float kRayInterval = 0.1f;
    static constexpr float kRayLength = 10.0f;
    static constexpr int kMissesBeforeFall = 5;
    // A leg that brings the character less than kStuckDistance closer in this long is given up.
    static constexpr float kStuckSeconds = 3.0f;
    static constexpr float kStuckDistance = 0.3f;
    // How long a character without a usable bridge collects before it asks again.
    static constexpr float kBridgeRetry = 1.0f;

    UnitType charactertype = UnitType::Enemy;
    EnemyType enemyType = EnemyType::Enemy1;
    engine::Ref<PlayerScriptable> movementData;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<AnimationController> _animationController;
    engine::Ref<RagdollControl> _ragdollControl;
    engine::Ref<BackpackController> backPack;
    engine::Ref<RespawnController> respawnController;
    bool down = false;
    bool run = false;
    engine::LayerMask targetLayer;
    engine::Ref<engine::ParticleSystem> StunFX;
    engine::Ref<CollectableSpawner> _collectableSpawner;
    engine::Ref<engine::Transform> postoGO;
    bool started = false;
    FloorType floorType = FloorType::None;
    MovingState movingState = MovingState::Collecting;
    engine::Ref<DirectionControl> _directionControl;
    bool donethrow = false;
    int32_t selectedBridge = 0;
    float bonusSpeed = 0;
    bool multiisland = false;
    engine::Ref<BridgeControl> activeBridge;
    bool arrived = false;

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // ArenaCharacter. dir is not used: a computer character gets no push.
    void Drop(engine::Vector3 dir, bool getup) override;
    void ResetMovement() override;
    BridgeControl* ActiveBridge() const override { return activeBridge.get(); }
    bool IsRunning() const override { return run; }

    void DropToWater(bool getup);
    void GetUp();

    void CastleCrashed(EventArgs* args);
    void Win(EventArgs* args);
    void Fail(EventArgs* args);
    void MatchDone(EventArgs* args);
    void Started(EventArgs* args);

    // Chooses a bridge; false when none can be resolved (no bridges listed, none for this team).
    bool SetRandomBridge();
    bool InEnemyArea() const;
    void ShootRaycast();
    void WaitAndShootRay();
    engine::Routine CheckBackpack();
    void RestartCheck();
    void StopCheck();
    bool checking() const { return checking_; }

    // The target points of the legs; nullptr when the arena cannot name one.
    engine::Transform* BrickPoint() const;
    engine::Transform* BridgeEntry() const;
    engine::Transform* BridgeExit() const;
    engine::Transform* TowerPoint() const;

    float headingVelocity() const { return headingVelocity_; }

private:
    const BridgeControl::TypeGate* Gate() const;
    // postoGO = a new brick point; with none the target is kept.
    void NewBrickTarget();
    void ToCollecting();
    void Arrive();
    void Walk();
    void WatchProgress(float distance);
    void FallIntoWater();
    void SetAnim(AnimationType t);

    engine::Coroutine check_;
    bool checking_ = false;
    float headingVelocity_ = 0;
    bool headingSeeded_ = false;
    int misses_ = 0;
    float legTimer_ = 0;
    float legBest_ = 0;
    const engine::Transform* legTarget_ = nullptr;
};
