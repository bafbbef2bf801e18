#pragma once
// What the arena needs from a character, without depending on the folder that implements it. The
// player's and the computer characters' movement behaviours implement ArenaCharacter; the arena
// finds it with GetComponent and dynamic_cast, so any behaviour can take the role.

#include "engine/core/Math.h"

class BridgeControl;

class ArenaCharacter {
public:
    virtual ~ArenaCharacter() = default;
    // The player's character picks bricks up only while running.
    virtual bool IsRunning() const { return true; }
    // Knocked down: pushed along direction, dropping its bricks when dropBricks is set.
    virtual void Drop(engine::Vector3 direction, bool dropBricks) = 0;
    // A computer character that won a collision starts its current leg again.
    virtual void ResetMovement() {}
    // The bridge a computer character is heading for (multi-island arenas), or nullptr.
    virtual BridgeControl* ActiveBridge() const { return nullptr; }
};
