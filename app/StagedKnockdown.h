#pragma once
// A developer's way to picture a knock-down (--stage-knockdown N), which the autopilot, keeping
// away from threats, never lets happen on camera. From frame N of the run, once a level is in
// play and some rival carries at least as many bricks as the player's character (what the
// collision rule needs to make the player fall), that rival is set down beside the player's
// character and sent running at it, while the autopilot lets go of the stick. The collision, the
// knock-down and all that is seen and heard of it are the game's own; only the meeting is
// arranged. Off unless asked for, so ordinary runs stay as they are.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {
class World;
}
class AiMovement;
class PlayerMovement;

namespace app {

class StagedKnockdown {
public:
    // A meeting that has not knocked anyone down after this long is arranged again.
    static constexpr float kGiveUpSeconds = 3.0f;
    // How far from the player's character the rival is set down.
    static constexpr float kApart = 1.6f;

    StagedKnockdown(engine::World& world, int fromFrame) : world_(world), fromFrame_(fromFrame) {}

    // Once per frame, before the world's step. True while the player's seat must be left alone
    // (the rival is on its way).
    bool BeforeFrame();

    // The frame (counted from the first BeforeFrame, 0-based) the rival was sent, and the one the
    // player's character was seen down after it; -1 until then.
    int64_t sentAt() const { return sentAt_; }
    int64_t knockedAt() const { return knockedAt_; }

private:
    AiMovement* PickRival(const PlayerMovement& player) const;
    bool Send(AiMovement& rival, PlayerMovement& player);
    void Release();

    engine::World& world_;
    int fromFrame_;
    int64_t frame_ = -1;
    int64_t sentAt_ = -1;
    int64_t knockedAt_ = -1;
    float sentTime_ = 0;
    engine::Ref<AiMovement> rival_;  // the one on its way
};

}  // namespace app
