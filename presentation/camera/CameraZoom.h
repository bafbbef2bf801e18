#pragma once
// What a game's player parts ask of the gameplay camera, without depending on how it is
// rigged. The camera's zoom helper (AutoZoomOut) implements both; callers find it among the
// loaded behaviours with dynamic_cast, so any behaviour can take the role.

class StackZoom {
public:
    virtual ~StackZoom() = default;
    // The camera zooms out with the size of the player's stack (items carried).
    virtual void SetZoom(int stackSize) = 0;
};

class SideZoom {
public:
    virtual ~SideZoom() = default;
    // The camera's sideways shift where the game asks for it, as the player's character sees it.
    virtual void SetZoomX(float xOffset) = 0;
};
