#pragma once
// Screen-space framing arithmetic shared by the arena cameras: where a world point lands on a
// screen of a given size for a camera pose, the screen box of a set of points, and the camera
// position that fits a set of points into a rectangle of the screen.
//
// Screen points are pixels with (0, 0) at the bottom-left corner, as engine::Camera has them, for
// a camera drawing to the whole screen.

#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace framing {

struct View {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float fieldOfView = 60.0f;  // vertical, degrees
    float width = 1280.0f, height = 720.0f;
};

// x, y in pixels; z the distance in front of the camera along its forward axis (<= 0 behind).
engine::Vector3 Project(const View& v, engine::Vector3 world);

// The screen box of the points in front of the camera; false when none is.
bool ScreenBox(const View& v, std::span<const engine::Vector3> points, engine::Rect& out);

// The eight corners of a box.
void AddCorners(const engine::Bounds& b, std::vector<engine::Vector3>& out);

inline bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}
inline bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
    return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

// Keeps the view's rotation and lens and moves the camera as little as it can so that all the
// points land inside `target`: along the view axis it goes back until they fit (never forward
// of where it was, and never nearer than `closest` world units to the nearest point), sideways
// only as far as they need, and up or down to centre them in the target's height.
// Returns false, leaving the view as it was, when the points cannot fit (none given, or a target
// with no area).
bool FitInto(View& v, std::span<const engine::Vector3> points, const engine::Rect& target, float closest = 1.0f);

}  // namespace framing
