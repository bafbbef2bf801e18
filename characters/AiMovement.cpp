/*
 * Plays a computer character's round: collect bricks, walk to a bridge, cross it, attack and go to
 * the tower. Two things drive it together. Update walks towards postoGO and, on arrival, lets
 * Arrive choose the next state and target, while the CheckBackpack coroutine counts bricks and
 * turns Collecting into MovingBridge. Both write movingState, so code that changes it usually has
 * to restart or stop the check too. Nothing moves until the level start event has run Started, and
 * the level end events stop the walking again.
 */
#include "characters/AiMovement.h"

#include "arena/ArenaEvents.h"
#include "arena/ArenaServices.h"
#include "arena/ArenaTags.h"
#include "arena/IngameManager.h"
#include "characters/LevelLinks.h"
#include "characters/Steering.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "framework/events/EventHandler.h"
#include "framework/events/EventRunner.h"

using Tandrix::Managers::Events::CollisionArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;

// The timers, the leg tracking, the coroutine handle and the rivalry pointer are not visited here,
// so they have to be set up by the code at run time.
void AiMovement::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("charactertype", charactertype);
    v.Field("enemyType", enemyType);
    v.Field("movementData", movementData);
    v.Field("rb", rb);
    v.Field("_animationController", _animationController);
    v.Field("_ragdollControl", _ragdollControl);
    v.Field("backPack", backPack);
    v.Field("respawnController", respawnController);
    v.Field("down", down);
    v.Field("run", run);
    v.Field("targetLayer", targetLayer);
    v.Field("StunFX", StunFX);
    v.Field("_collectableSpawner", _collectableSpawner);
    v.Field("postoGO", postoGO);
    v.Field("started", started);
    v.Field("floorType", floorType);
    v.Field("movingState", movingState);
    v.Field("_directionControl", _directionControl);
    v.Field("donethrow", donethrow);
    v.Field("selectedBridge", selectedBridge);
    v.Field("bonusSpeed", bonusSpeed);
    v.Field("multiisland", multiisland);
    v.Field("activeBridge", activeBridge);
    v.Field("arrived", arrived);
}

// Level success and level fail each get two handlers: MatchDone stops the walking, and Fail or Win
// sets the closing pose. The names take the rivals' side, so the level's success calls Fail.
// Without a manager the single-island rules apply.
void AiMovement::OnSceneLoadComplete() {
    IngameManager* manager = IngameManager::Instance();
    multiisland = manager && manager->multiIsland;
    arena::RegisterLevelHandler(EventTypes::LevelStart, EventHandler::Of(this, &AiMovement::Started));
    arena::RegisterLevelHandler(EventTypes::LevelFail, EventHandler::Of(this, &AiMovement::MatchDone));
    arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &AiMovement::MatchDone));
    arena::RegisterLevelHandler(ArenaEvents::TowerDestroyed, EventHandler::Of(this, &AiMovement::CastleCrashed));
    arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &AiMovement::Fail));
    arena::RegisterLevelHandler(EventTypes::LevelFail, EventHandler::Of(this, &AiMovement::Win));
    // A stored level of 7 gives 0.7.
    bonusSpeed = static_cast<float>(characters::StoredLevel()) * 0.1f;
}

void AiMovement::Start() {
    // Replaces whatever body the reflected field held with the one on this object.
    rb = GetComponent<engine::Rigidbody>();
    StartFloorRay();
}

// The pending calls are cancelled by name, so the strings must match the ones they were scheduled
// with. StopCheck also clears the backpack's holdBack flag, which would otherwise stay set after
// the check is gone.
void AiMovement::OnDisable() {
    CancelInvoke("WaitAndShootRay");
    CancelInvoke("GetUp");
    StopCheck();
}

// ---- target points ----------------------------------------------------------------------------

engine::Transform* AiMovement::BrickPoint() const {
    CollectableSpawner* s = _collectableSpawner.get();
    return s ? s->GetPos() : nullptr;
}

// The gate of this character's enemyType on the active bridge, or null when there is no bridge, no
// gates or an index out of range. The pointer reaches into the bridge's own list, so use it at
// once and do not keep it.
const BridgeControl::TypeGate* AiMovement::Gate() const {
    const BridgeControl* b = activeBridge.get();
    if (!b || b->GateInfos.empty()) return nullptr;
    const int32_t i = b->GetGateInfo(enemyType);
    if (i < 0 || static_cast<size_t>(i) >= b->GateInfos.size()) return nullptr;
    return &b->GateInfos[static_cast<size_t>(i)];
}

// With several islands the entry comes from the gate. Otherwise it depends on selectedBridge and
// on the floor last seen, so the same bridge can give another point once the character has changed
// sides. Null means there is no usable bridge, and callers must handle it.
engine::Transform* AiMovement::BridgeEntry() const {
    if (multiisland) {
        const BridgeControl::TypeGate* g = Gate();
        return g ? g->EnterancePos.get() : nullptr;
    }
    IngameManager* m = IngameManager::Instance();
    if (!m || selectedBridge < 0 || static_cast<size_t>(selectedBridge) >= m->bridges.size()) return nullptr;
    const BridgeControl* b = m->bridges[static_cast<size_t>(selectedBridge)].get();
    return b ? b->GetEnterence(floorType) : nullptr;
}

engine::Transform* AiMovement::BridgeExit() const {
    if (multiisland) {
        const BridgeControl::TypeGate* g = Gate();
        return g ? g->ExitPos.get() : nullptr;
    }
    IngameManager* m = IngameManager::Instance();
    if (!m || selectedBridge < 0 || static_cast<size_t>(selectedBridge) >= m->bridges.size()) return nullptr;
    const BridgeControl* b = m->bridges[static_cast<size_t>(selectedBridge)].get();
    return b ? b->GetExit(floorType) : nullptr;
}

engine::Transform* AiMovement::TowerPoint() const {
    if (multiisland) {
        const BridgeControl::TypeGate* g = Gate();
        return g ? g->towerPos.get() : nullptr;
    }
    IngameManager* m = IngameManager::Instance();
    if (!m) return nullptr;
    // Companions of the player head for the AI's tower, all others for the player's.
    return charactertype == UnitType::Player ? m->AITowerPos.get() : m->PlayerTowerPos.get();
}

void AiMovement::NewBrickTarget() {
    // When the spawner offers nothing the old target stays, so postoGO is never cleared here.
    if (engine::Transform* p = BrickPoint()) postoGO = p;
}

// Chooses the bridge for the next trip and tells whether it can be used. With several islands the
// manager chooses by enemyType, and the bridge must also have a gate for this character. Callers
// that ignore the result rely on BridgeEntry returning null later.
bool AiMovement::SetRandomBridge() {
    if (multiisland) {
        IngameManager* m = IngameManager::Instance();
        activeBridge = m ? m->GetBridge(enemyType) : nullptr;
        return Gate() != nullptr;
    }
    IngameManager* m = IngameManager::Instance();
    const int n = m ? static_cast<int>(m->bridges.size()) : 0;
    selectedBridge = engine::Random::Range(0, n);
    if (DirectionControl* d = GetComponent<DirectionControl>()) d->DirectionSet();
    // The test of n comes first: it guards both the index and the manager pointer, since n is 0
    // without a manager.
    return n > 0 && m->bridges[static_cast<size_t>(selectedBridge)].get() != nullptr;
}

// Only the Player and Enemy floors count; on Enemy2 or Enemy3 this is false for everyone.
bool AiMovement::InEnemyArea() const {
    return (charactertype == UnitType::Enemy && floorType == FloorType::Player) ||
           (charactertype == UnitType::Player && floorType == FloorType::Enemy);
}

// ---- backpack check ---------------------------------------------------------------------------

engine::Routine AiMovement::CheckBackpack() {
    // Waits until there are enough bricks and the first attack delay is over, then sends a
    // collecting character to a bridge and ends. It does not watch the later legs by itself;
    // RestartCheck has to start it again.
    for (;;) {
        // The level's rivals may wait before their first attack and set out with more or fewer
        // bricks than the usual ten.
        while (backPack->NumberOfBrick() < Rivalry().bricksForBridge ||
               engine::Time::time() < startedAt_ + Rivalry().firstAttackDelay) {
            // On its own side a character short of bricks falls back to Collecting from whatever
            // state it was in. In the enemy's area it keeps its state, so an attack goes on while
            // the bricks run out.
            if (!InEnemyArea()) movingState = MovingState::Collecting;
            // True only while there are enough bricks but the delay still runs: with 10 of 10
            // bricks at second 3 of a 5 second delay it is set, with 9 it is not.
            backPack->holdBack = backPack->NumberOfBrick() >= Rivalry().bricksForBridge;
            co_await engine::WaitForSeconds{kCheckInterval};
        }
        backPack->holdBack = false;
        if (movingState == MovingState::Collecting) {
            if (multiisland) {
                CollisionArgs args(GetComponent<engine::Collider>());
                ArenaEventRunner::ResetCollision(&args);
            }
            if (!SetRandomBridge()) {
                // Nowhere to take the bricks: keep collecting and ask again later.
                NewBrickTarget();
                co_await engine::WaitForSeconds{kBridgeRetry};
                continue;
            }
            // The target is left alone: the character first reaches the brick point it was walking
            // to, and Arrive then swaps it for the bridge entry.
            movingState = MovingState::MovingBridge;
        }
        break;
    }
    checking_ = false;
}

// Stops the old check first, so that two never run side by side and fight over movingState.
void AiMovement::RestartCheck() {
    StopCheck();
    // A character whose castle fell is switched off; its level handlers still run, but there is
    // no one left to check.
    if (!sceneObject().activeInHierarchy()) return;
    // Set before the start because a check that finds enough bricks has nothing to wait for; if it
    // ends inside StartCoroutine, its own reset of the flag must come last.
    checking_ = true;
    check_ = StartCoroutine(CheckBackpack());
}

void AiMovement::StopCheck() {
    if (backPack) backPack->holdBack = false;
    if (check_) StopCoroutine(check_);
    check_ = {};
    checking_ = false;
}

// ---- every frame ------------------------------------------------------------------------------

void AiMovement::SetAnim(AnimationType t) {
    AnimationController& a = *_animationController;
    a._animationType = t;
    a.SetAnim();
}

void AiMovement::ToCollecting() {
    NewBrickTarget();
    // Must come before RestartCheck: the check chooses a bridge only in the Collecting state, and
    // with a full backpack it would otherwise end without one.
    movingState = MovingState::Collecting;
    RestartCheck();
}

void AiMovement::Update() {
    if (!started || down) return;
    SeedHeading();
    engine::Transform* target = postoGO.get();
    if (!target) {
        // Nothing to walk to (no brick grid): stand and look for a point again.
        NewBrickTarget();
        SetAnim(AnimationType::Idle);
        run = false;
        ResetMovement();
        return;
    }
    const float d = engine::Vector3::Distance(transform().position(), target->position());
    // Tested before arrival, so a character pausing at its target does not arrive again on every
    // frame of the pause.
    if (engine::Time::time() < thinkUntil_) {
        // Thinking over the next leg: stand still.
        SetAnim(AnimationType::Idle);
        run = false;
        ResetMovement();
        return;
    }
    if (d <= kArrivalDistance) {
        arrived = true;
        const MovingState before = movingState;
        Arrive();
        // Only a change of state earns a pause, not the walk from one brick to the next. With a
        // delay of 0.5 an arrival at second 20 holds the character until 20.5.
        if (movingState != before && Rivalry().decisionDelay > 0) {
            thinkUntil_ = engine::Time::time() + Rivalry().decisionDelay;
            return;
        }
    } else if (backPack->NumberOfBrick() == 0) {
        if (movingState == MovingState::Attack) {
            if (engine::Transform* entry = BridgeEntry()) postoGO = entry;
            movingState = MovingState::Collecting;
        }
        // The flag limits this to once per arrival. Without it an empty-handed character would
        // change its brick point and restart the check on every frame.
        if (arrived) {
            NewBrickTarget();
            movingState = MovingState::Collecting;
            RestartCheck();
            arrived = false;
        }
    }
    WatchProgress(d);
    Walk();
}

void AiMovement::Arrive() {
    switch (movingState) {
        case MovingState::Collecting:
            NewBrickTarget();
            break;
        case MovingState::MovingBridge:
            // One brick is enough here, although the check asked for bricksForBridge before
            // setting out. donethrow lets an empty-handed character through once and is then used
            // up.
            if (engine::Transform* entry = BridgeEntry(); entry && (backPack->NumberOfBrick() >= 1 || donethrow)) {
                donethrow = false;
                postoGO = entry;
                movingState = MovingState::CrossBridge;
                RestartCheck();
            } else {
                NewBrickTarget();
                movingState = MovingState::Collecting;
                SetRandomBridge();
            }
            break;
        case MovingState::CrossBridge:
            if (engine::Transform* exit = BridgeExit()) {
                postoGO = exit;
                movingState = MovingState::Attack;
            } else {
                ToCollecting();
            }
            break;
        case MovingState::Attack:
            if (engine::Transform* tower = TowerPoint()) {
                postoGO = tower;
                movingState = MovingState::GotoTower;
            } else {
                ToCollecting();
            }
            break;
        case MovingState::GotoTower:
            if (backPack->NumberOfBrick() == 0) {
                donethrow = true;
                // The target stays at the tower, so the next frame normally arrives again, now as
                // MovingBridge, and donethrow lets it pass without bricks.
                movingState = MovingState::MovingBridge;
            } else {
                SetAnim(AnimationType::Idle);
                _animationController->SetSpeed(bonusSpeed + movementData->speed);
                run = false;
            }
            break;
    }
}

void AiMovement::WatchProgress(float distance) {
    // The remembered target is only compared, never followed, so it does no harm if that object
    // has gone since.
    const engine::Transform* target = postoGO.get();
    if (target != legTarget_ || distance <= kArrivalDistance) {
        legTarget_ = target;
        legTimer_ = 0;
        legBest_ = distance;
        return;
    }
    if (distance < legBest_ - kStuckDistance) {
        legBest_ = distance;
        legTimer_ = 0;
        return;
    }
    legTimer_ += engine::Time::deltaTime();
    if (legTimer_ < kStuckSeconds) return;
    // Walking into a wall or at a point it cannot reach: start collecting again, which picks a
    // new brick point and, with enough bricks, a new bridge.
    legTimer_ = 0;
    // Null differs from any real target, so the next call opens a fresh leg.
    legTarget_ = nullptr;
    arrived = false;
    ToCollecting();
}

void AiMovement::Walk() {
    engine::Transform* target = postoGO.get();
    engine::Vector3 direction =
        target ? (target->position() - transform().position()).normalized() : engine::Vector3::zero();
    // A normalised direction has length 1, so in effect this only fails when there is no target or
    // no distance left to it.
    if (direction.magnitude() >= 0.1f) {
        run = true;
        const float dt = engine::Time::deltaTime();
        characters::TurnTowards(transform(), characters::HeadingOf(direction), heading(), dt);
        // A data speed of 6 and a factor of 1.2 give (6 - 1) * 1.2 = 6 units a second, and the run
        // animation plays at 6 / 5 = 1.2.
        const float speed = (movementData->speed - 1.0f) * Rivalry().speedFactor;
        transform().SetPosition(transform().position() + direction * (speed * dt));
        // The transform is moved directly, so any speed left in the body would add to the step.
        if (engine::Rigidbody* body = rb.get()) body->SetVelocity(engine::Vector3::zero());
        SetAnim(AnimationType::Run);
        _animationController->SetSpeed(speed / 5.0f);
    } else {
        SetAnim(AnimationType::Idle);
        run = false;
        ResetMovement();
    }
}

// ---- body ---------------------------------------------------------------------------------------

void AiMovement::SeeFloor(const engine::SceneObject& o) {
    CharacterBody::SeeFloor(o);
    if (o.CompareTag(ArenaTags::IslandE2)) floorType = FloorType::Enemy2;
    if (o.CompareTag(ArenaTags::IslandE3)) floorType = FloorType::Enemy3;
}

void AiMovement::Drop(engine::Vector3, bool getup) {
    // If the knock-down is refused, the rest must not run, or a character still on its feet would
    // lose its state and target.
    if (!KnockDown()) return;
    if (getup) Stun(kGetUpDelay);
    NewBrickTarget();
    donethrow = true;
    movingState = MovingState::Collecting;
    SetRandomBridge();
}

void AiMovement::DropToWater(bool getup) {
    if (down) return;
    donethrow = true;
    CharacterBody::DropToWater(getup);
    movingState = MovingState::Collecting;
    // No bridge should be chosen during the fall; GetUp starts the check again.
    StopCheck();
    SetRandomBridge();
    if (multiisland) {
        CollisionArgs args(GetComponent<engine::Collider>());
        ArenaEventRunner::ResetCollision(&args);
    }
}

void AiMovement::GetUp() {
    // The state is set first for the same reason as in ToCollecting.
    movingState = MovingState::Collecting;
    RestartCheck();
    CharacterBody::GetUp();
}

void AiMovement::Stood() {
    // A computer character puts its limbs back once more when it stands.
    _ragdollControl->ClosePhysics();
    _animationController->ClosePhysics();
}

// ---- contacts ---------------------------------------------------------------------------------

void AiMovement::OnTriggerStay(engine::Collider& other) {
    if (other.CompareTag(ArenaTags::BridgeArea)) _directionControl->SameDirection();
}

void AiMovement::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* c = collision.collider.get();
    if (c && c->CompareTag(ArenaTags::Lava)) Drop(transform().position(), true);
}

// ---- level reactions --------------------------------------------------------------------------

const RivalDifficulty& AiMovement::Rivalry() const {
    // Static because a reference to it is returned. It also answers before Started has fetched the
    // level's table.
    static const RivalDifficulty defaults;
    // Companions play by the usual rules; only the rivals follow the level's table.
    return rivalry_ && charactertype == UnitType::Enemy ? *rivalry_ : defaults;
}

void AiMovement::Started(EventArgs*) {
    rivalry_ = RivalDifficulty::Current();
    // Has to be set before RestartCheck, which measures the attack delay from here: started at
    // second 12 with a delay of 5, a rival takes no bridge before 17, however many bricks it has.
    startedAt_ = engine::Time::time();
    thinkUntil_ = 0;
    SetRandomBridge();
    NewBrickTarget();
    started = true;
    RestartCheck();
}

// Update returns at once from now on, so Walk cannot replace the closing pose with the run
// animation.
void AiMovement::MatchDone(EventArgs*) { started = false; }

// Runs when the level is lost: characters with an enemy type cheer, and those with None, on the
// player's side, mourn. Fail is the mirror image.
void AiMovement::Win(EventArgs*) { SetAnim(enemyType != EnemyType::None ? AnimationType::Victory : AnimationType::Lose); }

void AiMovement::Fail(EventArgs*) { SetAnim(enemyType != EnemyType::None ? AnimationType::Lose : AnimationType::Victory); }

void AiMovement::CastleCrashed(EventArgs*) {
    donethrow = true;
    // Dropped before the check restarts, so that it counts what is left in the backpack.
    backPack->DropCollectables();
    ToCollecting();
}
