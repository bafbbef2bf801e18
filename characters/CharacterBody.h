#pragma once
// The body every arena character shares, whoever steers it: knock-down, the fall into the water,
// getting up again, the floor ray and the heading state. The player's and the computer
// characters' movement behaviours derive from it beside their behaviour base and add only their
// steering; the contents list its fields under the movers' own names.
//
// The floor ray runs every kRayInterval for the life of the owning behaviour once
// StartFloorRay() was called; a ray that sees "Water", or nothing kMissesBeforeFall times in a
// row, drops the character into the water and hands it to its RespawnController.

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
#include "engine/physics/Rigidbody.h"

class CharacterBody : public ArenaCharacter {
public:
    static constexpr float kRayInterval = 0.1f;
    static constexpr float kRayLength = 10.0f;
    static constexpr float kStandHeight = 0.14f;
    // Floor-ray misses in a row after which a character that is not down counts as fallen off the
    // islands (a fall outside the water would otherwise never end).
    static constexpr int kMissesBeforeFall = 5;

    UnitType charactertype;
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
    engine::Ref<DirectionControl> _directionControl;
    FloorType floorType = FloorType::None;
    float bonusSpeed = 0;
    bool started = false;

    // ArenaCharacter.
    bool IsRunning() const override { return run; }
    void ResetMovement() override;

    // Knocked into the water: limp, bricks dropped, pushed away from the enemy side; with getup
    // it stands up on its own after the mover's water delay.
    virtual void DropToWater(bool getup);
    // Stands the character up where it lies (after a knock-down, or on the spawn point).
    virtual void GetUp();

    void WaitAndShootRay();
    void ShootRaycast();

    // The running angular velocity of the heading smoothing (starts at movementData's value).
    float headingVelocity() const { return headingVelocity_; }

protected:
    struct Timing {
        float getUpDelay;       // knock-down to getting up
        float waterGetUpDelay;  // a fall into the water that gets up on its own
        float standDelay;       // getting up to standing (down again false)
    };
    CharacterBody(engine::Behaviour& owner, UnitType type, Timing timing)
        : charactertype(type), owner_(owner), timing_(timing) {}

    // The shared start of a knock-down: stops the body, sets down, drops the bricks, goes limp.
    // False when the character was already down (nothing happens).
    bool KnockDown();
    // Plays the stun effect and schedules GetUp after delay.
    void Stun(float delay);
    // The first floor ray kRayInterval from now, then every kRayInterval.
    void StartFloorRay();
    // Seeds the heading velocity from movementData once, before the first turn.
    void SeedHeading();
    float& heading() { return headingVelocity_; }

    // What the floor under the feet says about the island; the player's character knows the two
    // sides, the computer characters every island.
    virtual void SeeFloor(const engine::SceneObject& floor);
    // Runs when the character stands again, standDelay after GetUp.
    virtual void Stood() {}

private:
    void FallIntoWater();

    engine::Behaviour& owner_;
    Timing timing_;
    float headingVelocity_ = 0;
    bool headingSeeded_ = false;
    int misses_ = 0;
};
