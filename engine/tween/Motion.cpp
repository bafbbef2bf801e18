/*
 * Supplies the shapes for path, punch and jump motion. Build turns waypoints into a polyline of
 * curve samples with the running distance at each, and Evaluate and WaypointFraction read those
 * tables, so they give useful results only after Build. The Motion functions are stateless and map
 * progress to an offset factor or a height.
 */
#include "engine/tween/Motion.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

// Uniform Catmull-Rom: t = 0 gives p1 and t = 1 gives p2, while p0 and p3 only shape the tangents.
Vector3 CatmullRomPath::Segment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

void CatmullRomPath::Build(const Vector3* points, size_t count, int resolution, const char* caller) {
    if (count < 2)
        throw std::invalid_argument(std::string(caller) + ": a path needs at least two points, got " +
                                    std::to_string(count));
    if (resolution < 1)
        throw std::invalid_argument(std::string(caller) + ": path resolution must be at least 1, got " +
                                    std::to_string(resolution));
    // All checks come before the members change, so a rejected call keeps the earlier path.
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            throw std::invalid_argument(std::string(caller) + ": path point " + std::to_string(i) +
                                        " is not finite");
    waypoints_ = count;
    resolution_ = resolution;
    samples_.clear();
    cumulative_.clear();
    // Three points at resolution 10 give 2 * 10 + 1 = 21 samples.
    samples_.reserve((count - 1) * static_cast<size_t>(resolution) + 1);
    cumulative_.reserve(samples_.capacity());
    samples_.push_back(points[0]);
    cumulative_.push_back(0.0f);
    for (size_t s = 0; s + 1 < count; ++s) {
        Vector3 p1 = points[s], p2 = points[s + 1];
        // The ends lack an outer neighbour, so one is mirrored: points 0 and 10 give -10 before
        // the start.
        Vector3 p0 = s == 0 ? p1 * 2.0f - p2 : points[s - 1];
        Vector3 p3 = s + 2 < count ? points[s + 2] : p2 * 2.0f - p1;
        for (int k = 1; k <= resolution; ++k) {
            // The last sample of a segment is the waypoint itself, so the path passes through it.
            Vector3 p = k == resolution ? p2 : Segment(p0, p1, p2, p3, static_cast<float>(k) / resolution);
            cumulative_.push_back(cumulative_.back() + Vector3::Distance(samples_.back(), p));
            samples_.push_back(p);
        }
    }
}

Vector3 CatmullRomPath::Evaluate(float fraction) const {
    if (samples_.empty()) return {};
    float total = length();
    if (fraction <= 0.0f || total <= 0.0f) return fraction >= 1.0f ? samples_.back() : samples_.front();
    if (fraction >= 1.0f) return samples_.back();
    float d = fraction * total;
    // Finds the first sample beyond d. With distances 0, 2, 6 and fraction 0.5, d is 3, i is 2 and
    // u is (3 - 2) / 4 = 0.25. Since d is above 0, i is at least 1.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
    size_t i = static_cast<size_t>(it - cumulative_.begin());
    if (i >= samples_.size()) return samples_.back();
    float a = cumulative_[i - 1], b = cumulative_[i];
    float u = b > a ? (d - a) / (b - a) : 0.0f;
    return Vector3::LerpUnclamped(samples_[i - 1], samples_[i], u);
}

float CatmullRomPath::WaypointFraction(size_t i) const {
    if (waypoints_ == 0 || length() <= 0.0f) return 0.0f;
    // Waypoint i sits at sample i * resolution; an index past the end is clamped to the last
    // waypoint.
    size_t idx = std::min(i, waypoints_ - 1) * static_cast<size_t>(resolution_);
    return cumulative_[idx] / length();
}

namespace Motion {
float Punch(float t, float vibrato, float elasticity) {
    if (t >= 1.0f) return 0.0f;
    // A sine of vibrato full swings fading linearly to 0. Elasticity scales only the negative
    // half, so 0 keeps the motion on one side.
    float f = (1.0f - t) * std::sin(2.0f * Mathf::PI * vibrato * t);
    return f < 0.0f ? f * elasticity : f;
}

float JumpHeight(float t, float height, int jumps) {
    if (jumps < 1 || t <= 0.0f || t >= 1.0f) return 0.0f;
    // The whole part of x counts finished jumps and u is progress within one. With 2 jumps, t =
    // 0.25 gives u = 0.5 and the full height, and t = 0.5 is a landing.
    float x = t * static_cast<float>(jumps);
    float u = x - std::floor(x);
    return 4.0f * height * u * (1.0f - u);
}
}  // namespace Motion

}  // namespace engine
