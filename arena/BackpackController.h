#pragma once
// A character's stack of bricks: picks bricks up from its team's holders, stacks them on the
// character's back, hands them to bridge steps, unloads them into enemy castles and, at a heal
// pad, into the own castle; enemy backpacks judge collisions between characters.
//
// The backpack also lays the bricks on the bridge steps the character touches, and switches the
// step's collisions with the character: the player's character while it stays in a step's
// trigger, a computer character while its body touches the step (it must be stopped by a step
// it may not pass).
//
// The character's movement behaviour is found as the ArenaCharacter on the same object; the
// camera zoom as any loaded behaviour implementing StackZoom.

#include <cstdint>
#include <vector>

#include "arena/ArenaEnums.h"
#include "arena/ButtonController.h"
#include "arena/CastleController.h"
#include "arena/CollectableController.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Collision.h"
#include "engine/tween/TweenHandle.h"
#include "framework/events/EventArgs.h"

class ArenaCharacter;
class BrickPlacer;

class BackpackController : public engine::Behaviour {
public:
    std::vector<engine::Ref<CollectableController>> collectedObjects;  // bottom first
    UnitType _unitType = UnitType::Player;
    EnemyType enemyType = EnemyType::None;
    engine::Ref<engine::Transform> CollectablePos;
    engine::Ref<CastleController> activeCastle;
    bool Companion = false;
    engine::Ref<ButtonController> activebutton;
    int32_t id = 0;
    bool donematch = false;

    // The player's own stack stops growing here; other characters have no limit.
    static constexpr int kPlayerStackLimit = 130;
    // The most the player's character carries: the rule's 130 unless the stack-size upgrade of
    // the shop sets it for the level.
    int32_t stackLimit = kPlayerStackLimit;
    // A computer character waiting for its first attack takes no more bricks than it will set
    // out with, so that a late start does not mean a huge first load.
    bool holdBack = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    int32_t NumberOfBrick() const { return static_cast<int32_t>(collectedObjects.size()); }
    CollectableController* GetBrickFromStash();
    void DropCollectables();
    void Win(Tandrix::Managers::Events::EventArgs* args);
    void WinorLose(Tandrix::Managers::Events::EventArgs* args);
    void CastleCrash(Tandrix::Managers::Events::EventArgs* args);
    engine::Routine ThrowBrick();
    engine::Routine ThrowHealBrick();
    void FlyObejectToPos(engine::SceneObject* go);
    void AddBricks();

    // The player's own character (not a companion, not an enemy).
    bool IsPlayer() const { return _unitType == UnitType::Player && !Companion; }
    // The pick-up flights still under way (finished ones are dropped as new ones start).
    int FlightsUnderWay() const;

private:
    float nextPickup_ = 0;
    static ArenaCharacter* CharacterOn(const engine::SceneObject& o);
    void SetZoom(int bricks);
    void DrawId();
    // One contact with a bridge step: lays the top brick when the step takes it, then lets the
    // character through the step or not. touched is the step's collider in the contact, solid
    // the one whose collisions are switched.
    void LayOnStep(engine::Collider& touched, engine::Collider& solid);
    void StopThrow();
    void StopHealThrow();

    std::vector<engine::TweenHandle> flights_;
    std::vector<engine::Vector3> flightPoints_;  // the path of the latest pickup, kept for its capacity
    engine::TweenHandle healStart_;  // the delayed start of healing at a heal pad
    engine::Ref<engine::Behaviour> zoom_;
    engine::Coroutine throwRoutine_;
    engine::Coroutine healRoutine_;
};
