/*
 * Arranges a meeting between a rival and the player's character and watches until it ends in a
 * fall. BeforeFrame drives it as a small state machine: with rival_ empty it picks a rival and
 * sends it, with rival_ set it waits, and once knockedAt_ is set it does nothing more. An attempt
 * that fails or takes too long is released, and a new one may start on the next frame.
 */
#include "app/StagedKnockdown.h"

#include <string>

#include "characters/AiMovement.h"
#include "characters/PlayerMovement.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Find.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace app {
namespace {

// Island ground under the point (not water, not a bridge gap) on the rival's floor layers.
bool IslandUnder(engine::Vector3 p, engine::LayerMask mask) {
    engine::RaycastHit hit;
    // Starts 0.5 above the point and reaches 2 down, so it covers ground from 0.5 above the point
    // to 1.5 below it.
    if (!engine::Physics::Raycast(p + engine::Vector3::up() * 0.5f, engine::Vector3::down(), hit, 2.0f, mask))
        return false;
    const engine::Collider* c = hit.collider.get();
    return c && c->sceneObject().tag().starts_with("Island");
}

// A true result also means backPack is set, so PickRival and BeforeFrame can read the brick count
// without a test of their own.
bool InPlay(const CharacterBody& c, const engine::Behaviour& b) {
    return c.started && !c.down && b.sceneObject().activeInHierarchy() && c.backPack;
}

}  // namespace

AiMovement* StagedKnockdown::PickRival(const PlayerMovement& player) const {
    const int carried = player.backPack->NumberOfBrick();
    AiMovement* best = nullptr;
    for (AiMovement* ai : engine::FindObjectsOfType<AiMovement>(world_)) {
        if (ai->charactertype != UnitType::Enemy || !InPlay(*ai, *ai)) continue;
        const int n = ai->backPack->NumberOfBrick();
        // The rule: the one with fewer bricks falls, ties go against the player's character.
        if (n < carried) continue;
        // The most bricks win, and the first one found on a tie: with 4 carried by the player and
        // rivals at 3, 6 and 6, the 3 is skipped and the first 6 stays.
        if (!best || n > best->backPack->NumberOfBrick()) best = ai;
    }
    return best;
}

bool StagedKnockdown::Send(AiMovement& rival, PlayerMovement& player) {
    const engine::Transform& me = player.transform();
    const engine::Vector3 from = me.position();
    // Beside the character first, so that the camera behind it sees both.
    const engine::Vector3 sides[] = {me.right(), -me.right(), me.forward(), -me.forward()};
    for (engine::Vector3 side : sides) {
        engine::Vector3 at = from + side.normalized() * kApart;
        at.y = from.y;
        if (!IslandUnder(at, rival.targetLayer)) continue;
        rival.transform().SetPosition(at);
        rival.transform().SetRotation(engine::Quaternion::LookRotation(from - at));
        // Speed left from before the move would otherwise carry on and push the rival off its new
        // course.
        if (engine::Rigidbody* body = rival.rb.get()) body->SetVelocity(engine::Vector3::zero());
        // Runs at the character as if it were its next brick point.
        rival.postoGO = engine::Ref<engine::Transform>(&player.transform());
        rival.movingState = MovingState::Collecting;
        rival.arrived = false;
        return true;
    }
    return false;
}

void StagedKnockdown::Release() {
    // The rival may be gone by now, in which case only rival_ is cleared.
    if (AiMovement* rival = rival_.get()) {
        // Back to its own business: its next brick point.
        if (engine::Transform* p = rival->BrickPoint()) rival->postoGO = engine::Ref<engine::Transform>(p);
        rival->movingState = MovingState::Collecting;
        rival->RestartCheck();
    }
    rival_ = nullptr;
}

bool StagedKnockdown::BeforeFrame() {
    ++frame_;
    if (knockedAt_ >= 0 || frame_ < fromFrame_) return false;
    PlayerMovement* player = engine::FindObjectOfType<PlayerMovement>(world_);
    if (rival_) {
        AiMovement* rival = rival_.get();
        // Tested before the give-up conditions, so a fall seen on the same frame as the time limit
        // still counts.
        if (player && player->down) {
            knockedAt_ = frame_;
            engine::Log("stage-knockdown: the player's character was knocked down at frame " +
                        std::to_string(frame_) + " (" + std::to_string(frame_ - sentAt_) +
                        " frames after the rival was sent)");
            Release();
            return false;
        }
        // The rival fell instead, the level ended, or they never met: arrange it again.
        if (!rival || !player || !InPlay(*rival, *rival) || !player->started ||
            engine::Time::time() - sentTime_ > kGiveUpSeconds) {
            engine::Log("stage-knockdown: no knock-down from the rival sent at frame " +
                        std::to_string(sentAt_) + ", trying again");
            Release();
        }
        // False after the release above, so the seat is free for this frame and a new rival is
        // looked for on the next.
        return static_cast<bool>(rival_);
    }
    if (!player || !InPlay(*player, *player)) return false;
    AiMovement* rival = PickRival(*player);
    if (!rival || !Send(*rival, *player)) return false;
    rival_ = engine::Ref<AiMovement>(rival);
    sentAt_ = frame_;
    sentTime_ = engine::Time::time();
    engine::Log(
        "stage-knockdown: " + rival->sceneObject().name + " (" +
        std::to_string(rival->backPack->NumberOfBrick()) + " bricks) sent at the player's character (" +
        std::to_string(player->backPack->NumberOfBrick()) + " bricks) at frame " + std::to_string(frame_));
    return true;
}

}  // namespace app
