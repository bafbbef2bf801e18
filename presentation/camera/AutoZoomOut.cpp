/*
 * Tweens the stored offsets, one tween per axis, and at each step has Write copy the new value
 * into the camera's followOffset. The height and depth tweens of a zoom run side by side, each
 * from the value its field holds.
 */
#include "presentation/camera/AutoZoomOut.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

void AutoZoomOut::Reflect(engine::FieldVisitor& v) {
    v.Field("vCam", vCam);
    v.Field("offsetX", offsetX);
}

// x is written every time; the axis picks whether y or z goes with it, and the remaining one keeps
// the camera's own value.
void AutoZoomOut::Write(Axis axis) {
    engine::VirtualCamera* cam = vCam.get();
    if (!cam) {
        // The backpack calls this from its own start-up: a missing camera must not break it.
        if (!warned_) engine::Log("AutoZoomOut: vCam is not set; the zoom moves no camera");
        warned_ = true;
        return;
    }
    engine::Vector3 o = cam->followOffset;
    o.x = offsetX;
    if (axis == Axis::XY)
        o.y = offsetY;
    else
        o.z = offsetZ;
    cam->followOffset = o;
}

// For 10 items the targets are 16 + 0.2 * 10 = 18 in height and -14.2 - 0.2 * 10 = -16.2 in depth.
void AutoZoomOut::SetZoom(int stackSize) {
    engine::Tween::To([this] { return offsetY; },
                      [this](float y) {
                          offsetY = y;
                          Write(Axis::XY);
                      },
                      HeightFor(stackSize), kZoomTime)
        .SetTarget(this);
    engine::Tween::To([this] { return offsetZ; },
                      [this](float z) {
                          offsetZ = z;
                          Write(Axis::XZ);
                      },
                      DepthFor(stackSize), kZoomTime)
        .SetTarget(this);
}

void AutoZoomOut::SetZoomX(float xOffset) {
    engine::Tween::To([this] { return offsetX; },
                      [this](float x) {
                          offsetX = x;
                          Write(Axis::XZ);
                      },
                      xOffset, kShiftTime)
        .SetTarget(this);
}
