/*
 * Takes a character through being knocked limp, standing up and falling off the islands. KnockDown
 * is the shared gate: while down is set, further knocks do nothing, and GetUp clears it only after
 * a delay. Beside this a repeating floor ray records the island side and starts the fall into the
 * water.
 */
#include "characters/CharacterBody.h"

#include "arena/ArenaTags.h"
#include "characters/FloorRay.h"
#include "characters/Steering.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "framework/utility/Delayer.h"

void CharacterBody::ResetMovement() { characters::StopBody(rb.get()); }

void CharacterBody::SeedHeading() {
    if (headingSeeded_) return;
    headingSeeded_ = true;
    headingVelocity_ = movementData ? movementData->rotationSpeed : 0.0f;
}

bool CharacterBody::KnockDown() {
    if (down) return false;
    engine::Rigidbody& body = *rb;
    body.SetAngularVelocity(engine::Vector3::zero());
    body.SetVelocity(engine::Vector3::zero());
    down = true;
    backPack->DropCollectables();
    _animationController->OpenPhysics();
    _ragdollControl->OpenPhysics();
    return true;
}

void CharacterBody::Stun(float delay) {
    if (engine::ParticleSystem* fx = StunFX.get()) fx->Play();
    owner_.Invoke("GetUp", delay, [this] { GetUp(); });
}

void CharacterBody::DropToWater(bool getup) {
    if (!KnockDown()) return;
    const int r = engine::Random::Range(10, 13);
    // A draw of 10 on the Enemy floor gives an impulse of -10 along forward; the other floor
    // types, None included, give +10.
    const float s = floorType == FloorType::Enemy ? -1.0f : 1.0f;
    rb->AddForce(engine::Vector3::forward() * (static_cast<float>(r) * s), engine::ForceMode::Impulse);
    if (getup) Stun(timing_.waterGetUpDelay);
}

void CharacterBody::GetUp() {
    engine::Rigidbody& body = *rb;
    body.SetAngularVelocity(engine::Vector3::zero());
    body.SetVelocity(engine::Vector3::zero());
    // down outlasts the stand-up by design of this delay: a hit within standDelay is still refused
    // by KnockDown.
    Tandrix::Utility::Delayer::Delay(
        timing_.standDelay,
        [this] {
            down = false;
            Stood();
        },
        &owner_);
    body.SetConstraints(engine::RigidbodyConstraints::FreezePositionY);
    _ragdollControl->ClosePhysics();
    _animationController->ClosePhysics();
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionY);
    engine::Tween::MoveY(owner_.transform(), kStandHeight, 0.2f);
}

void CharacterBody::StartFloorRay() {
    owner_.Invoke("WaitAndShootRay", kRayInterval, [this] { WaitAndShootRay(); });
}

void CharacterBody::WaitAndShootRay() {
    // Scheduled first, so that a failing ray does not end the repetition.
    StartFloorRay();
    ShootRaycast();
}

void CharacterBody::ShootRaycast() {
    bool fell = false;
    // misses_ is a member because the run of misses spans several calls; five rays 0.1 s apart
    // cover about 0.4 s.
    const engine::SceneObject* o =
        characters::ProbeFloor(owner_, targetLayer, kRayLength, down, kMissesBeforeFall, misses_, fell);
    // The floor is recorded before the fall, since DropToWater takes its push direction from
    // floorType.
    if (o) SeeFloor(*o);
    if (fell) FallIntoWater();
}

void CharacterBody::SeeFloor(const engine::SceneObject& o) {
    if (o.CompareTag(ArenaTags::IslandEnemy)) floorType = FloorType::Enemy;
    if (o.CompareTag(ArenaTags::IslandPlayer)) floorType = FloorType::Player;
}

void CharacterBody::FallIntoWater() {
    characters::ReleaseBody(*rb);
    // No GetUp is scheduled here, as the respawn takes over. For a character already down the base
    // DropToWater adds no push, yet the respawn still starts.
    DropToWater(false);
    respawnController->DownToWater();
}
