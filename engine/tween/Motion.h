#pragma once
// The shapes behind the special tweens: Catmull-Rom paths, punches and jump arcs.

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A uniform Catmull-Rom curve through every point (the end points are mirrored to make the
// outer tangents), sampled `resolution` times per segment and travelled at constant speed.
class CatmullRomPath {
public:
    // Throws std::invalid_argument (naming `caller`) for fewer than two points, a resolution
    // below 1 or a non-finite point. Keeps its buffers, so pooled paths rebuild without allocating.
    void Build(const Vector3* points, size_t count, int resolution, const char* caller = "CatmullRomPath");
    void Build(const std::vector<Vector3>& points, int resolution, const char* caller = "CatmullRomPath") {
        Build(points.data(), points.size(), resolution, caller);
    }
    // The point at the given share of the path's length (clamped to [0, 1]).
    Vector3 Evaluate(float fraction) const;
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    // The share of the length at which the path passes waypoint i.
    float WaypointFraction(size_t i) const;
    size_t waypointCount() const { return waypoints_; }
    // One segment of the curve between p1 (t = 0) and p2 (t = 1).
    static Vector3 Segment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);

private:
    std::vector<Vector3> samples_;
    std::vector<float> cumulative_;
    size_t waypoints_ = 0;
    int resolution_ = 1;
};

namespace Motion {
// Share of the punch vector at progress t: (1 - t) sin(2 pi vibrato t), the swing back past the
// start scaled by elasticity; exactly 0 at t = 1.
float Punch(float t, float vibrato, float elasticity);
// Height added by a jump arc at progress t: 4 h u (1 - u), u being the progress within the
// current one of `jumps` hops; 0 at every landing.
float JumpHeight(float t, float height, int jumps);
}  // namespace Motion

}  // namespace engine
