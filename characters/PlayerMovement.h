#pragma once
// The player's character: runs where the joystick points, lays bricks on the bridge steps it
// walks over, is knocked down by collisions and lava, falls into the water and respawns, and
// celebrates a win.
//
// Lifecycle: the four level handlers are registered when the behaviour is created (so a level
// that starts at once still reaches it); the joystick, the body and the floor ray are set up on
// its first frame. The floor ray runs every 0.1 s for the life of the behaviour.

#include <cstdint>

#include "arena/ArenaCharacter.h"
#include "arena/ArenaEnums.h"
#include "arena/BackpackController.h"
#include "arena/DirectionControl.h"
#include "characters/AnimationController.h"
#include "characters/PlayerScriptable.h"
#include "characters/RagdollControl.h"
#include "characters/RespawnController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/FloatingJoystick.h"
#include "framework/events/EventArgs.h"

class PlayerMovement : public engine::Behaviour, public ArenaCharacter {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;

    static constexpr float kRayInterval = 0.1f;
    static constexpr float kRayLength = 10.0f;
    static constexpr float kGetUpDelay = 1.2f;
    static constexpr float kWaterGetUpDelay = 1.5f;
    static constexpr float kStandDelay = 0.5f;
    static constexpr float kStandHeight = 0.14f;
    static constexpr float kRewardDelay = 1.3f;
    // Floor-ray misses in a row after which a character that is not down counts as fallen off the
    // islands (a fall outside the water would otherwise never end).
    static constexpr int kMissesBeforeFall = 5;

    UnitType charactertype = UnitType::Player;
    engine::Ref<PlayerScriptable> movementData;
    engine::Ref<engine::FloatingJoystick> joystick;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<AnimationController> _animationController;
    engine::Ref<RagdollControl> _ragdollControl;
    engine::Ref<BackpackController> backPack;
    engine::Ref<RespawnController> respawnController;
    bool down = false;
    bool run = false;
    engine::LayerMask targetLayer;
    engine::Ref<engine::ParticleSystem> StunFX;
    engine::Ref<DirectionControl> _directionControl;
    FloorType floorType = FloorType::None;
    float bonusSpeed = 0;
    bool started = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // ArenaCharacter.
    bool IsRunning() const override { return run; }
    void Drop(engine::Vector3 dir, bool getup) override;
    void ResetMovement() override;

    void GetUp();
    void DropToWater(bool getup);

    void StopMovement(EventArgs* args);
    void StartMovement(EventArgs* args);
    void Win(EventArgs* args);

    void WaitAndShootRay();
    void ShootRaycast();

    // The running angular velocity of the heading smoothing (starts at movementData's value).
    float headingVelocity() const { return headingVelocity_; }

private:
    void RegisterHandlers();
    void FallIntoWater();
    void SetZoomX(float x);
    float headingVelocity_ = 0;
    bool headingSeeded_ = false;
    bool registered_ = false;
    int misses_ = 0;
};
