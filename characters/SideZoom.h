#pragma once
// The camera's sideways shift at bridges, as the player's character sees it. The camera's zoom
// helper implements it; the character finds it among the loaded behaviours, so the characters do
// not depend on the camera folder.

class SideZoom {
public:
    virtual ~SideZoom() = default;
    virtual void SetZoomX(float xOffset) = 0;
};
