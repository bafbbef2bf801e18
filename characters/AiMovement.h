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

#include "arena/BridgeControl.h"
#include "arena/RivalDifficulty.h"
#include "arena/CollectableSpawner.h"
#include "characters/CharacterBody.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collision.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

class AiMovement : public Tandrix::Utility::QXMonoBehaviour, public CharacterBody {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;

    static constexpr float kArrivalDistance = 0.302f;
    static constexpr int kBricksForBridge = 10;
    static constexpr float kCheckInterval = 0.06f;
    static constexpr float kGetUpDelay = 1.0f;
    static constexpr float kStandDelay = 0.6f;
    // A leg that brings the character less than kStuckDistance closer in this long is given up.
    static constexpr float kStuckSeconds = 3.0f;
    static constexpr float kStuckDistance = 0.3f;
    // How long a character without a usable bridge collects before it asks again.
    static constexpr float kBridgeRetry = 1.0f;

    EnemyType enemyType = EnemyType::Enemy1;
    engine::Ref<CollectableSpawner> _collectableSpawner;
    engine::Ref<engine::Transform> postoGO;
    MovingState movingState = MovingState::Collecting;
    bool donethrow = false;
    int32_t selectedBridge = 0;
    bool multiisland = false;
    engine::Ref<BridgeControl> activeBridge;
    // The level has started (the field, not the behaviour's first-frame flag).
    using CharacterBody::started;
    bool arrived = false;

    AiMovement() : CharacterBody(*this, UnitType::Enemy, {kGetUpDelay, kGetUpDelay, kStandDelay}) {}

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // ArenaCharacter. dir is not used: a computer character gets no push.
    void Drop(engine::Vector3 dir, bool getup) override;
    BridgeControl* ActiveBridge() const override { return activeBridge.get(); }

    // CharacterBody: a fall or a get-up also sends the character back to collecting.
    void DropToWater(bool getup) override;
    void GetUp() override;

    void CastleCrashed(EventArgs* args);
    void Win(EventArgs* args);
    void Fail(EventArgs* args);
    void MatchDone(EventArgs* args);
    void Started(EventArgs* args);

    // Chooses a bridge; false when none can be resolved (no bridges listed, none for this team).
    bool SetRandomBridge();
    bool InEnemyArea() const;
    engine::Routine CheckBackpack();
    void RestartCheck();
    void StopCheck();
    bool checking() const { return checking_; }

    // The target points of the legs; nullptr when the arena cannot name one.
    engine::Transform* BrickPoint() const;
    engine::Transform* BridgeEntry() const;
    engine::Transform* BridgeExit() const;
    engine::Transform* TowerPoint() const;

protected:
    void SeeFloor(const engine::SceneObject& floor) override;
    void Stood() override;

    // The level's rival tuning (defaults for companions and levels without a table).
    const RivalDifficulty& Rivalry() const;

private:
    const BridgeControl::TypeGate* Gate() const;
    // postoGO = a new brick point; with none the target is kept.
    void NewBrickTarget();
    void ToCollecting();
    void Arrive();
    void Walk();
    void WatchProgress(float distance);
    void SetAnim(AnimationType t);

    engine::Coroutine check_;
    bool checking_ = false;
    float legTimer_ = 0;
    float legBest_ = 0;
    const engine::Transform* legTarget_ = nullptr;
    const RivalDifficulty* rivalry_ = nullptr;
    float startedAt_ = 0;
    float thinkUntil_ = 0;
};
