#pragma once
// What the arena and the characters ask of the gameplay camera, without depending on how it is
// rigged. The camera's zoom helper (AutoZoomOut) implements both; callers find it among the
// loaded behaviours with dynamic_cast, so any behaviour can take the role.

class StackZoom {
public:
    virtual ~StackZoom() = default;
    // The camera zooms out with the player's stack.
    virtual void SetZoom(int brickamount) = 0;
};

class SideZoom {
public:
    virtual ~SideZoom() = default;
    // The camera's sideways shift at bridges, as the player's character sees it.
    virtual void SetZoomX(float xOffset) = 0;
};
