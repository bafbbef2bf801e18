#pragma once
// The player's character: runs where the joystick points, is knocked down by collisions and lava
// (pushed away from what hit it), celebrates a win. Its backpack lays the bricks on the bridge
// steps it walks over; the body (CharacterBody) falls, gets up and watches the floor.
//
// Lifecycle: the four level handlers are registered when the behaviour is created (so a level
// that starts at once still reaches it); the joystick, the body and the floor ray are set up on
// its first frame. The floor ray runs every 0.1 s for the life of the behaviour.

#include "characters/CharacterBody.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Collision.h"
#include "engine/ui/FloatingJoystick.h"
#include "framework/events/EventArgs.h"

class PlayerMovement : public engine::Behaviour, public CharacterBody {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;

    static constexpr float kGetUpDelay = 1.2f;
    static constexpr float kWaterGetUpDelay = 1.5f;
    static constexpr float kStandDelay = 0.5f;
    static constexpr float kRewardDelay = 1.3f;
    // The level-end burst: this many pick-ups of kRewardEach coins.
    static constexpr int kRewardPickups = 10;
    static constexpr int kRewardEach = 5;

    engine::Ref<engine::FloatingJoystick> joystick;
    // Run speed times this: the shop's run-speed boost for the level (1 without one).
    float speedFactor = 1.0f;
    // The level has started (the field, not the behaviour's first-frame flag).
    using CharacterBody::started;

    PlayerMovement() : CharacterBody(*this, UnitType::Player, {kGetUpDelay, kWaterGetUpDelay, kStandDelay}) {}

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // ArenaCharacter.
    void Drop(engine::Vector3 dir, bool getup) override;

    void StopMovement(EventArgs* args);
    void StartMovement(EventArgs* args);
    void Win(EventArgs* args);

private:
    void RegisterHandlers();
    void SetZoomX(float x);
    bool registered_ = false;
};
