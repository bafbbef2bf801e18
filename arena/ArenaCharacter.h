#pragma once
// What the arena needs from a character and from the camera, without depending on the folders
// that implement them. The player's and the computer characters' movement behaviours implement
// ArenaCharacter; the camera's zoom helper implements StackZoom. The arena finds them with
// GetComponent / a scene search and dynamic_cast, so any behaviour can take the role.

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

class StackZoom {
public:
    virtual ~StackZoom() = default;
    // The camera zooms out with the player's stack.
    virtual void SetZoom(int brickamount) = 0;
};
