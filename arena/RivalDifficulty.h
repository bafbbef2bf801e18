#pragma once
// How the computer teams of a level play: authored per level (content/assets/difficulty/), read
// by the computer characters' decisions and their backpacks. A level without one plays with the
// defaults, which are the rules as they always were.

#include <cstdint>
#include <string>

#include "engine/core/SceneObject.h"

class RivalDifficulty : public engine::Asset {
public:
    // Multiplies the characters' run speed (movement data speed - 1).
    float speedFactor = 1.0f;
    // Seconds a character stands and thinks on reaching a point before it walks on.
    float decisionDelay = 0.0f;
    // Seconds between two bricks picked up from the grid (0: one per contact step).
    float pickupDelay = 0.0f;
    // Seconds after the level start before a character may set out for a bridge at all.
    float firstAttackDelay = 0.0f;
    // Bricks a character collects before it sets out to build and attack: fewer is bolder (it
    // reaches the bridge sooner and throws smaller loads), more builds in bigger trips.
    int32_t bricksForBridge = 10;

    void Reflect(engine::FieldVisitor& v) override;
    // Names the first field whose value makes no sense (negative times, a speed of zero...).
    void CheckLoaded() const override;

    // The level's table, or nullptr when the level has none.
    static const RivalDifficulty* Current();
    // The defaults when the level has no table.
    static const RivalDifficulty& CurrentOrDefault();
};
