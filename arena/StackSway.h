#pragma once
// How a character's carried stack looks: each brick a separate slab with a gap above it and a
// slight hand-stacked twist, a pop as a brick lands on the stack, and a sway that lags behind the
// character's moves (the higher the brick, the further it swings) with a bob while running.
//
// Only bricks that have landed are touched: a pick-up flight (or a flight stopped mid-air, which
// the stack then pulls in) owns its brick until nothing else moves it for a frame. Bricks leaving
// the stack get their authored block size back. Runs after the frame's moves and tweens.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class BackpackController;
class CollectableController;

class StackSway : public engine::Behaviour {
public:
    // Authored, in order.
    float swayPerSpeed = 0.035f;   // lean of the top per unit of speed, per unit of height
    float maxSway = 0.5f;          // the top never leaves the stack line by more than this
    float stiffness = 60.0f;       // the spring that brings the stack back upright
    float damping = 9.0f;
    float popScale = 0.35f;        // extra size at the height of a landing pop
    float popTime = 0.18f;
    engine::Vector3 slabScale{0.58f, 0.17f, 0.4f};  // a carried brick's block

    void Reflect(engine::FieldVisitor& v) override;
    void LateUpdate() override;
    void OnDisable() override;

    // Where the n-th carried brick (from 0 at the bottom) rests now, in the character's space.
    engine::Vector3 RestOf(int n) const;
    // The current lean of the stack's top per unit of height (x sideways, z forward).
    engine::Vector2 lean() const { return {leanX_, leanZ_}; }
    int settledCount() const;

private:
    struct Carried {
        engine::Ref<CollectableController> brick;
        engine::Vector3 authoredBlock;  // the block's own scale, given back when it leaves
        engine::Vector3 lastSeen;
        bool seen = false, settled = false;
        float pop = -1;  // seconds since it landed, -1 before
    };
    void Forget(Carried& c);
    engine::Transform* BlockOf(CollectableController& b) const;

    engine::Ref<BackpackController> backpack_;
    std::vector<Carried> carried_;
    std::vector<Carried> scratch_;
    engine::Vector3 lastPosition_;
    bool hasLast_ = false;
    float leanX_ = 0, leanZ_ = 0, velX_ = 0, velZ_ = 0, phase_ = 0;
};
