/*
 * Runs the stack of bricks a character carries, from pickup to laying them on bridge steps,
 * throwing them at castles or losing them in a collision. Every path shares collectedObjects,
 * whose last entry is the top brick: pickups append and then call FlyObejectToPos, and spending
 * goes through GetBrickFromStash. Contact callbacks choose what happens, and two coroutines spend
 * bricks over time for as long as activeCastle is set. The level events end the throwing and, on a
 * win, empty the player's stack.
 */
#include "arena/BackpackController.h"

#include "arena/ArenaEvents.h"
#include "arena/ArenaIds.h"
#include "arena/ArenaTags.h"
#include "arena/RivalDifficulty.h"

#include "arena/ArenaCharacter.h"
#include "arena/ArenaServices.h"
#include "arena/BrickPlacer.h"
#include "arena/CollectableHolder.h"
#include "arena/CollisionIgnore.h"
#include "arena/DirectionControl.h"
#include "engine/core/Time.h"
#include "engine/core/Find.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventRunner.h"
#include "framework/utility/DeveloperKeys.h"
#include "presentation/camera/CameraZoom.h"
#include "presentation/camera/ScreenShake.h"
#include "services/Feedback.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;
using engine::Vector3;

namespace {

// A knock-down the player is part of: heard and felt, whoever falls.
void KnockFeedback() {
    Feedback::Sound(ArenaSounds::KnockDown);
    ScreenShake::Shake(ScreenShake::kKnockShake, 0.3f);
}

}  // namespace

void BackpackController::Reflect(engine::FieldVisitor& v) {
    // The strings are the names under which content stores these values, so they have to stay as
    // they are even if a member is renamed.
    v.Field("_unitType", _unitType);
    v.Field("enemyType", enemyType);
    v.Field("CollectablePos", CollectablePos);
    v.Field("Companion", Companion);
}

// ArenaCharacter is not a Behaviour, so the role is found by casting each component across to it.
// Components already marked for destruction are passed over, and the result is null when nothing
// on the object has the role.
ArenaCharacter* BackpackController::CharacterOn(const engine::SceneObject& o) {
    for (auto& c : o.components())
        if (auto* ch = dynamic_cast<ArenaCharacter*>(c.get()); ch && !c->destroyRequested()) return ch;
    return nullptr;
}

void BackpackController::DrawId() {
    // The pick-up flights are held by their handles, so ids no longer need to differ; the id is
    // still drawn, unique among the live backpacks as before, so that the shared random sequence
    // (and every seeded run) stays as it was.
    std::vector<BackpackController*> others = engine::FindObjectsOfType<BackpackController>(true);
    // Only backpacks that have started count, since the others have yet to draw an id. The cap
    // keeps the loop finite when free ids run out; the last draw then stands, even as a duplicate.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        id = engine::Random::Range(0, 1000);
        bool taken = false;
        for (BackpackController* b : others)
            if (b != this && b->started() && b->id == id) taken = true;
        if (!taken) break;
    }
}

void BackpackController::Start() {
    DrawId();
    if (IsPlayer()) {
        for (engine::Behaviour* b : engine::FindObjectsOfType<engine::Behaviour>(true))
            if (dynamic_cast<StackZoom*>(b)) {
                zoom_ = b;
                break;
            }
        SetZoom(NumberOfBrick());
    }
    arena::RegisterLevelHandler(ArenaEvents::TowerDestroyed, EventHandler::Of(this, &BackpackController::CastleCrash));
    if (IsPlayer())
        arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &BackpackController::Win));
    arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &BackpackController::WinorLose));
    arena::RegisterLevelHandler(EventTypes::LevelFail, EventHandler::Of(this, &BackpackController::WinorLose));
}

// zoom_ is held as a plain Behaviour and cast on each call. Where Start found no StackZoom, or did
// not look for one, the cast gives null and the call does nothing.
void BackpackController::SetZoom(int bricks) {
    if (auto* z = dynamic_cast<StackZoom*>(zoom_.get())) z->SetZoom(bricks);
}

void BackpackController::Update() {
    // Developer shortcut (--debug or the overlay on).
    if (IsPlayer() && Tandrix::Utility::DeveloperKeys::Pressed(engine::Key::U))
        for (int i = 0; i < 10; ++i) AddBricks();
}

// Adds a brick straight from the pool, with no holder involved and no check against stackLimit.
// Parent, position and scale are set again because a pooled object can still carry those of its
// last use.
void BackpackController::AddBricks() {
    const Vector3 at = transform().position();
    engine::SceneObject* brick =
        arena::Pool("BackpackController").GetGameObjectById(PoolID::Collectable, at, engine::Quaternion::identity());
    brick->transform().SetParent(nullptr, true);
    brick->transform().SetPosition(at);
    brick->transform().SetLocalScale(Vector3::one());
    CollectableController* c = brick->GetComponent<CollectableController>();
    c->OpenCollectable();
    collectedObjects.emplace_back(c);
    FlyObejectToPos(brick);
}

// Finished flights stay listed until the next pickup or take clears them, so the size of flights_
// would count too many.
int BackpackController::FlightsUnderWay() const {
    int n = 0;
    for (const engine::TweenHandle& h : flights_)
        if (h.IsActive()) ++n;
    return n;
}

namespace {

// The solid collider of a bridge step (the one collisions are switched on), else the one touched.
// Runs every step the player stands on a bridge: walks the components without building a list.
engine::Collider& StepCollider(engine::Collider& touched) {
    for (auto& comp : touched.sceneObject().components())
        if (auto* c = dynamic_cast<engine::Collider*>(comp.get()); c && !c->destroyRequested() && !c->isTrigger())
            return *c;
    // With no solid collider on the object, the touched one stands in, which spares the caller a
    // null check.
    return touched;
}

}  // namespace

// Finds the step from touched and switches passage on solid. A character passes a step of its own
// team, or any step while samedir is set. For example, an Enemy2 character with samedir off, on a
// step that is still Enemy1's after the laying, gets shouldIgnore false and is held back.
void BackpackController::LayOnStep(engine::Collider& touched, engine::Collider& solid) {
    BrickPlacer* p = touched.GetComponentInParent<BrickPlacer>();
    if (!p) return;
    // Only characters lay bricks: their direction decides whether every step lets them through.
    DirectionControl* direction = GetComponent<DirectionControl>();
    if (!direction) return;
    if (p->CanPlaceBrick(_unitType, enemyType)) {
        // An empty stack gives null here and AddBrick is still called with it, so AddBrick has to
        // accept a null brick.
        CollectableController* brick = GetBrickFromStash();
        if (brick && IsPlayer()) Feedback::Sound(ArenaSounds::Put);
        p->AddBrick(brick, _unitType, enemyType);
    }
    // Read after the brick went in: it may have made the step this team's.
    const bool shouldIgnore = (p->currentType == _unitType && p->currentEnemy == enemyType) || direction->samedir;
    engine::Collider* own = GetComponent<engine::Collider>();
    CollisionIgnore* ignore = touched.GetComponentInParent<CollisionIgnore>();
    if (own && ignore) ignore->SetCollisionIgnore(*own, solid, shouldIgnore, _unitType);
}

void BackpackController::OnCollisionStay(const engine::Collision& collision) {
    // The player's steps are handled in OnTriggerStay. Other characters meet the step as a solid
    // contact, so one collider fills both roles below.
    if (IsPlayer()) return;
    engine::Collider* step = collision.collider.get();
    if (step && step->CompareTag(ArenaTags::Bridge)) LayOnStep(*step, *step);
}

void BackpackController::OnTriggerStay(engine::Collider& other) {
    if (IsPlayer() && other.CompareTag(ArenaTags::Bridge)) {
        LayOnStep(other, StepCollider(other));
        return;
    }
    if (!other.CompareTag(ArenaTags::Collectable)) return;
    CollectableHolder* holder = other.GetComponent<CollectableHolder>();
    if (!holder) return;
    if (IsPlayer()) {
        ArenaCharacter* me = CharacterOn(sceneObject());
        // Tested before the holder is asked, because GetCollectable hands a brick out: a player
        // who is not running or has a full stack must leave it there.
        if (!me || !me->IsRunning() || NumberOfBrick() >= stackLimit) return;
        engine::SceneObject* brick = holder->GetCollectable(_unitType, enemyType);
        if (!brick) return;
        engine::Haptics::Get().Light();
        Feedback::Sound(ArenaSounds::Collect);
        SetZoom(NumberOfBrick());
        collectedObjects.emplace_back(brick->GetComponent<CollectableController>());
        FlyObejectToPos(brick);
        return;
    }
    // A level's rivals may pick up more slowly than one brick per step.
    const float now = engine::Time::time();
    // holdBack stops pickups outright, nextPickup_ only for a time. With a pickupDelay of 0.5, a
    // brick taken at time 10 makes this return until 10.5.
    if (_unitType == UnitType::Enemy && (holdBack || now < nextPickup_)) return;
    if (engine::SceneObject* brick = holder->GetCollectable(_unitType, enemyType)) {
        collectedObjects.emplace_back(brick->GetComponent<CollectableController>());
        FlyObejectToPos(brick);
        // Set only after a brick was really handed over, so touching an empty holder costs no
        // waiting time.
        if (_unitType == UnitType::Enemy) nextPickup_ = now + RivalDifficulty::CurrentOrDefault().pickupDelay;
    }
}

void BackpackController::FlyObejectToPos(engine::SceneObject* go) {
    engine::Transform& t = go->transform();
    // Callers append first, so the top brick is this one: it rises 0.5 from where it lay.
    if (CollectableController* top = collectedObjects.empty() ? nullptr : collectedObjects.back().get())
        t.SetPosition(top->transform().localPosition() + Vector3{0, 0.5f, 0});
    else
        t.SetPosition(CollectablePos->position());
    // Parented before the points are read, because the path runs in this transform's local space.
    // CollectablePos has to be a direct child of the same transform for its local position to fit.
    t.SetParent(&transform(), true);
    const Vector3 a = t.localPosition();
    const Vector3 b = CollectablePos->localPosition();
    // The count already includes this brick, so the third one gets n = 3 and lands 0.6 above
    // CollectablePos.
    const float n = static_cast<float>(collectedObjects.size());
    // The middle point lies 3.3 above the halfway height: from 0 to 1 the brick passes through 0.5
    // + 3.3 = 3.8, which gives the flight its arc.
    const Vector3 mid = (a + b) / 2.0f + Vector3{0, 2, 0} + Vector3{0, 1.3f, 0};
    // Finished flights are dropped here, so the list stays as short as the flights under way.
    std::erase_if(flights_, [](const engine::TweenHandle& h) { return !h.IsActive(); });
    // The points go through a kept list: a fresh one per pickup would be a heap block each time.
    flightPoints_.assign({a, mid, b + Vector3{0, 0.2f * n, 0}});
    flights_.push_back(engine::Tween::LocalPath(t, flightPoints_, 0.3f, 10).SetEase(engine::Ease::Linear));
    engine::Tween::LocalRotate(t, Vector3::zero(), 0.2f);
}

// Takes the newest brick off the stack, or returns null when there is none, so callers test the
// result. flights_ does not record which brick a handle moves, so the taken brick's flight cannot
// be singled out and all of them are stopped. Otherwise the old path would go on pulling at a
// brick that is being laid or thrown.
CollectableController* BackpackController::GetBrickFromStash() {
    if (collectedObjects.empty()) return nullptr;
    CollectableController* top = collectedObjects.back().get();
    // Every flight of this backpack still under way stops where it is.
    for (engine::TweenHandle& h : flights_) h.Kill();
    flights_.clear();
    collectedObjects.pop_back();
    if (IsPlayer()) SetZoom(NumberOfBrick());
    return top;
}

void BackpackController::DropCollectables() {
    for (auto& ref : collectedObjects)
        if (CollectableController* c = ref.get()) c->Drop();
    // Emptied after the loop so that a later take cannot return a brick that has already been
    // dropped.
    collectedObjects.clear();
    if (IsPlayer()) SetZoom(0);
}

void BackpackController::OnCollisionEnter(const engine::Collision& collision) {
    // Only computer characters judge a collision, so a clash with the player is settled once, from
    // the other side. The smaller stack loses: 3 bricks against 5 knocks this character down,
    // while 5 against 5 knocks down the other.
    if (_unitType != UnitType::Enemy) return;
    engine::SceneObject* other = collision.gameObject.get();
    if (!other) return;
    BackpackController* theirs = other->GetComponent<BackpackController>();
    if (!theirs) return;
    const bool friendSide = other->CompareTag(ArenaTags::Companion) || other->CompareTag(ArenaTags::Player);
    // Characters of the same computer team pass each other.
    const bool otherTeam = other->CompareTag(ArenaTags::AI) && theirs->enemyType != enemyType;
    if (!friendSide && !otherTeam) return;
    const Vector3 direction = other->transform().position() - transform().position();
    ArenaCharacter* me = CharacterOn(sceneObject());
    const bool playerInvolved = other->CompareTag(ArenaTags::Player);
    if (NumberOfBrick() < theirs->NumberOfBrick()) {
        if (me) me->Drop(direction, true);
        if (playerInvolved) KnockFeedback();
        return;
    }
    // Ties go against the other character.
    if (ArenaCharacter* them = CharacterOn(*other)) them->Drop(direction, true);
    if (playerInvolved) {
        engine::Haptics::Get().Heavy();
        KnockFeedback();
    }
    if (me) me->ResetMovement();
}

void BackpackController::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(ArenaTags::Water)) {
        if (IsPlayer()) Feedback::Sound(ArenaSounds::Splash);
        arena::Pool("BackpackController")
            .GetGameObjectById(ArenaPools::WaterFX, transform().position(), engine::Quaternion::identity());
        return;
    }
    if (other.CompareTag(ArenaTags::Castle)) {
        CastleController* castle = other.GetComponent<CastleController>();
        if (!castle) return;
        // A castle is foreign when either half of the team pair differs; a character's own castle
        // starts no throwing.
        if (castle->castleType != _unitType || castle->enemyType != enemyType) {
            activeCastle = castle;
            // Any earlier loop ends first, otherwise two of them would empty the same stack at
            // double speed.
            StopThrow();
            throwRoutine_ = StartCoroutine(ThrowBrick());
        }
        if (IsPlayer()) castle->ActivateRing();
        return;
    }
    if (other.CompareTag(ArenaTags::HealButton) && IsPlayer()) {
        activebutton = other.GetComponent<ButtonController>();
        activeCastle = activebutton->GetCastle();
        // Absolute hit points, not the castle's maximum.
        if (activeCastle && activeCastle->CastleHP >= 100) activeCastle = nullptr;
        // Raised even when the castle needs no healing, so the heal view appears either way;
        // OnTriggerExit raises the matching end.
        ArenaEventRunner::HealStarted();
        if (activeCastle) {
            healStart_.Kill();
            // Healing begins after half a second, and leaving the pad earlier kills the call, so
            // merely crossing it spends no bricks. The captured Ref lets the callback notice that
            // the backpack has gone in the meantime.
            healStart_ = engine::Tween::DelayedCall(0.5f, [self = engine::Ref<BackpackController>(this)] {
                BackpackController* b = self.get();
                if (!b) return;
                b->activebutton->StartHeal();
                b->StopHealThrow();
                b->healRoutine_ = b->StartCoroutine(b->ThrowHealBrick());
            })
                .SetUpdate(true)
                .SetTarget(this);
        }
    }
}

void BackpackController::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag(ArenaTags::HealButton) && IsPlayer()) {
        ButtonController* button = activebutton.get();
        // Falls back to the pad being left when the remembered button no longer exists.
        if (!button) button = other.GetComponent<ButtonController>();
        if (button) button->Close();
        // Three things may be pending: the loop's target, the running loop and the delayed start.
        // All are cancelled, since an exit within the first half second finds only the delayed
        // start.
        activeCastle = nullptr;
        StopHealThrow();
        healStart_.Kill();
        if (button) button->StopHeal();
        ArenaEventRunner::HealDone();
        return;
    }
    if (other.CompareTag(ArenaTags::Castle)) {
        CastleController* castle = other.GetComponent<CastleController>();
        if (!castle) return;
        // The same test as on entry, so walking out of the character's own castle does not break
        // off a throw at another.
        if (castle->castleType != _unitType || castle->enemyType != enemyType) {
            activeCastle = nullptr;
            StopThrow();
        }
        if (IsPlayer()) castle->DectivateRing();
    }
}

void BackpackController::StopThrow() {
    if (throwRoutine_) StopCoroutine(throwRoutine_);
    throwRoutine_ = {};
}

void BackpackController::StopHealThrow() {
    if (healRoutine_) StopCoroutine(healRoutine_);
    healRoutine_ = {};
}

// Throws one brick about every 0.06 seconds, so ten bricks need nine waits, or 0.54 seconds. An
// empty stack does not end the loop, and bricks gained while still at the castle are thrown as
// well. It ends once activeCastle is cleared or the match is decided.
engine::Routine BackpackController::ThrowBrick() {
    while (activeCastle && !donematch) {
        if (CollectableController* brick = GetBrickFromStash()) {
            if (_unitType == UnitType::Player) engine::Haptics::Get().Medium();
            if (IsPlayer()) Feedback::Sound(ArenaSounds::Throw);
            brick->FlyToPos(activeCastle.get());
        }
        co_await engine::WaitForSeconds{0.06f};
    }
}

engine::Routine BackpackController::ThrowHealBrick() {
    while (activeCastle && activeCastle->CastleHP < 100) {
        if (CollectableController* brick = GetBrickFromStash()) {
            Feedback::Sound(ArenaSounds::Throw);
            brick->FlyforHeal(activeCastle.get());
        }
        // Ends the heal from 99 up, one short of the loop's own limit: a castle entered at 99 is
        // sent at most one brick. Clearing activeCastle stops the loop after the next wait.
        // Leaving the pad raises Healdone again, so its handlers have to cope with two in one
        // visit.
        if (activeCastle && activeCastle->CastleHP >= 99) {
            activeCastle = nullptr;
            healStart_.Kill();
            ArenaEventRunner::HealDone();
            activebutton->StopHeal();
        }
        co_await engine::WaitForSeconds{0.1f};
    }
}

void BackpackController::CastleCrash(EventArgs* args) {
    auto* typed = dynamic_cast<EnemyTypeArgs*>(args);
    if (!typed) return;
    // Matches on EnemyType alone, which is all the record carries. The fall of a castle this
    // character is not attacking changes nothing.
    if (activeCastle && activeCastle->enemyType == typed->value) {
        activeCastle = nullptr;
        StopThrow();
    }
}

void BackpackController::Win(EventArgs*) {
    for (auto& ref : collectedObjects)
        if (CollectableController* c = ref.get()) c->Explode();
    // The exploded bricks are back in their pool; keeping them listed would hand them out twice.
    collectedObjects.clear();
}

// ThrowBrick reads the flag at the top of each turn, so a loop in the middle of its wait ends
// without throwing again.
void BackpackController::WinorLose(EventArgs*) { donematch = true; }
