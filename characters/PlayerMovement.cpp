/*
 * Drives the player's character from the joystick and turns level events, triggers and lava
 * contact into movement, falls and rewards. Update acts on two flags: started, switched by the
 * level handlers, lets the character run, and down makes it leave position and animation alone.
 * Bridge areas send their view angle to the event runner and the side zoom while the player is
 * inside. The end of a level, won or lost, stops the running and pays out a delayed burst of
 * coins; a win also plays the victory pose and effect.
 */
#include "characters/PlayerMovement.h"

#include "arena/AreaControl.h"
#include "arena/ArenaEvents.h"
#include "arena/ArenaServices.h"
#include "arena/ArenaTags.h"
#include "characters/LevelLinks.h"
#include "menus/GamePanel.h"
#include "characters/Steering.h"
#include "characters/UpgradeBoosts.h"
#include "economy/CurrencyDropManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "framework/events/EventHandler.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/Delayer.h"
#include "services/PoolingManager.h"

using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;
using Tandrix::Managers::Events::IntArgs;

// speedFactor is not listed, so content cannot set it and it begins at 1.
void PlayerMovement::Reflect(engine::FieldVisitor& v) {
    v.Field("charactertype", charactertype);
    v.Field("movementData", movementData);
    v.Field("joystick", joystick);
    v.Field("rb", rb);
    v.Field("_animationController", _animationController);
    v.Field("_ragdollControl", _ragdollControl);
    v.Field("backPack", backPack);
    v.Field("respawnController", respawnController);
    v.Field("down", down);
    v.Field("run", run);
    v.Field("targetLayer", targetLayer);
    v.Field("StunFX", StunFX);
    v.Field("_directionControl", _directionControl);
    v.Field("floorType", floorType);
    v.Field("bonusSpeed", bonusSpeed);
    v.Field("started", started);
}

void PlayerMovement::Awake() { RegisterHandlers(); }

void PlayerMovement::RegisterHandlers() {
    // Called from both Awake and Start. Without a bus the flag stays false, so the later call can
    // try again; once it is set, a second call cannot register the handlers twice.
    if (registered_ || !EventRunner::Bus()) return;
    registered_ = true;
    arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &PlayerMovement::Win));
    arena::RegisterLevelHandler(EventTypes::LevelFail, EventHandler::Of(this, &PlayerMovement::StopMovement));
    arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &PlayerMovement::StopMovement));
    arena::RegisterLevelHandler(EventTypes::LevelStart, EventHandler::Of(this, &PlayerMovement::StartMovement));
}

void PlayerMovement::Start() {
    rb = GetComponent<engine::Rigidbody>();
    // A joystick wired in content wins over the panel's.
    if (!joystick) joystick = GamePanel::RunningJoystick();
    // Made before the bus existed (tests, a boot without the root manager): register now.
    RegisterHandlers();
    StartFloorRay();
    // Each stored level adds 0.1 to the run speed: level 3 gives 0.3.
    bonusSpeed = static_cast<float>(characters::StoredLevel()) * 0.1f;
}

void PlayerMovement::Update() {
    SeedHeading();
    engine::Vector2 stick = joystick ? joystick->Direction() : engine::Vector2{};
    engine::Vector3 direction = engine::Vector3(stick.x, 0, stick.y).normalized();
    // The direction is normalised, so its length is about 1 or 0. The test therefore separates a
    // moved stick from one at rest, and how far the stick is pushed does not affect the speed.
    if (direction.magnitude() >= 0.1f) {
        if (down) {
            run = false;
            return;
        }
        if (started) {
            run = true;
            const float dt = engine::Time::deltaTime();
            const float heading = characters::HeadingOf(direction);
            characters::TurnTowards(transform(), heading, CharacterBody::heading(), dt);
            const PlayerScriptable& data = *movementData;
            // The step follows the stick's heading rather than the body's current facing, so the
            // path does not depend on how far the turn has got.
            engine::Vector3 step = engine::Quaternion::Euler(0, heading, 0) * engine::Vector3::forward();
            // With speed 5, bonus 0.3, factor 1 and a frame of 0.02 s the step is 0.106 units.
            transform().SetPosition(transform().position() + step * ((data.speed + bonusSpeed) * speedFactor * dt));
            _animationController->_animationType = AnimationType::Run;
            _animationController->SetAnim();
            // Playback follows the base speed alone, 5 giving 1; the level bonus and the boost do
            // not quicken it.
            _animationController->SetSpeed(data.speed / 5.0f);
            return;
        }
    } else if (down) {
        run = false;
        return;
    }
    // Reached with the stick at rest, or moved before the level has started, as long as the
    // character is not down.
    _animationController->_animationType = AnimationType::Idle;
    _animationController->SetAnim();
    run = false;
}

// dir points from the character towards what hit it, and the negative factor turns it into a push
// away, with a random sideways part added. When KnockDown refuses, no force is applied. With getup
// false no stun is begun here.
void PlayerMovement::Drop(engine::Vector3 dir, bool getup) {
    if (!KnockDown()) return;
    const int r1 = engine::Random::Range(10, 25);
    const int r2 = engine::Random::Range(-20, 21);
    rb->AddForce(dir * static_cast<float>(-r1) + transform().right() * static_cast<float>(r2), engine::ForceMode::Impulse);
    if (getup) Stun(kGetUpDelay);
}

void PlayerMovement::SetZoomX(float x) {
    if (SideZoom* z = characters::FindSideZoom()) z->SetZoomX(x);
}

void PlayerMovement::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(ArenaTags::BridgeArea)) return;
    const AreaControl* area = other.GetComponent<AreaControl>();
    // An area without an AreaControl counts as angle 0, which is also what leaving an area sends.
    const int32_t a = area ? area->viewAngle : 0;
    IntArgs args(a);
    ArenaEventRunner::BridgeView(&args);
    // The zoom offset runs against the angle: 40 gives -5.
    SetZoomX(static_cast<float>(a) * -0.125f);
}

void PlayerMovement::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag(ArenaTags::BridgeArea)) return;
    IntArgs args(0);
    ArenaEventRunner::BridgeView(&args);
    SetZoomX(0);
}

void PlayerMovement::OnTriggerStay(engine::Collider& other) {
    // The bridge steps themselves are the backpack's business.
    if (other.CompareTag(ArenaTags::BridgeArea)) _directionControl->SameDirection();
}

void PlayerMovement::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* c = collision.collider.get();
    if (!c || !c->CompareTag(ArenaTags::Lava)) return;
    Drop(c->transform().position() - transform().position(), true);
}

void PlayerMovement::StartMovement(EventArgs*) {
    started = true;
    // Bought on the start screen, before the first touch.
    characters::UpgradeBoosts::ApplyShop(*this);
}

// Bound to both success and failure, so the coins are paid either way. The promise of 10 * 5 = 50
// is made at once, and the pick-ups flown later add up to the same 50; change the two together.
void PlayerMovement::StopMovement(EventArgs*) {
    started = false;
    // The reward is owed from the level's end: pressing on or quitting before the burst has
    // landed still credits all of it.
    if (CurrencyDropManager* drops = CurrencyDropManager::Current()) drops->Promise(0, kRewardPickups * kRewardEach);
    Tandrix::Utility::Delayer::Delay(
        kRewardDelay,
        [this] {
            // Looked up again because the manager seen at the level's end may be gone once the
            // delay has passed.
            CurrencyDropManager* drops = CurrencyDropManager::Current();
            if (!drops) return;
            for (int n = 0; n < kRewardPickups; ++n) {
                const int i = engine::Random::Range(-2, 2);
                const int j = engine::Random::Range(-2, 2);
                drops->FlyPromised(transform().position() + engine::Vector3(static_cast<float>(i), 0, static_cast<float>(j)),
                                   kRewardEach, 0);
            }
        },
        this);
}

void PlayerMovement::Win(EventArgs*) {
    // Holds the victory pose: with down set, Update returns before it can write Run or Idle over
    // it.
    down = true;
    _animationController->_animationType = AnimationType::Victory;
    _animationController->SetAnim();
    if (engine::Transform* look = characters::FindLookPos()) {
        engine::Vector3 to = look->position() - transform().position();
        // A character standing on the look point has no direction to face, so it keeps its
        // rotation.
        if (to.magnitude() > 1e-5f) transform().SetRotation(engine::Quaternion::LookRotation(to));
    }
    auto* root = Tandrix::Managers::MainManager::Existing();
    // The effect is optional: without a root manager or a pool the win goes on without it.
    auto* pool = root ? root->PoolingManager().As<Tandrix::Managers::PoolingManager>() : nullptr;
    if (pool) pool->GetGameObjectById(Tandrix::Managers::PoolID::WinFX, transform().position(), engine::Quaternion::identity());
}
