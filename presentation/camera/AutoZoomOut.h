#pragma once
// Pulls the gameplay camera back and up as the player's stack grows, and shifts it sideways where
// the game asks, by tweening the follow offset of one virtual camera (0.2 s for the zoom, 0.55 s
// for the shift, scaled time). The player's stack reaches it as StackZoom, the player as SideZoom.
// Calls are not cancelled by later ones: overlapping tweens all write the offset until each ends,
// so the last call's targets win.

#include "presentation/camera/CameraZoom.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/utility/Singleton.h"

class AutoZoomOut : public Tandrix::Utility::Singleton<AutoZoomOut>, public StackZoom, public SideZoom {
public:
    static constexpr float kBaseHeight = 16.0f, kBaseDepth = -14.2f, kPerItem = 0.2f;
    static constexpr float kZoomTime = 0.2f, kShiftTime = 0.55f;

    engine::Ref<engine::VirtualCamera> vCam;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    float offsetX = 0.0f;

    void Reflect(engine::FieldVisitor& v) override;

    void SetZoom(int stackSize) override;
    void SetZoomX(float xOffset) override;

    // Where SetZoom(n) takes the offset.
    static float HeightFor(int stackSize) { return kBaseHeight + kPerItem * static_cast<float>(stackSize); }
    static float DepthFor(int stackSize) { return kBaseDepth - kPerItem * static_cast<float>(stackSize); }

private:
    enum class Axis { XZ, XY };
    void Write(Axis axis);
    bool warned_ = false;
};
