#include "presentation/camera/ScreenFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace framing {

using engine::Vector3;

engine::Vector3 Project(const View& v, Vector3 world) {
    Vector3 local = engine::Quaternion::Inverse(v.rotation) * (world - v.position);
    const float tanV = std::tan(v.fieldOfView * engine::Mathf::Deg2Rad * 0.5f);
    const float tanH = tanV * (v.width / v.height);
    if (local.z <= 1e-4f) return {0, 0, local.z};
    return {(local.x / (local.z * tanH) + 1.0f) * 0.5f * v.width, (local.y / (local.z * tanV) + 1.0f) * 0.5f * v.height,
            local.z};
}

bool ScreenBox(const View& v, std::span<const Vector3> points, engine::Rect& out) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    bool any = false;
    for (const Vector3& p : points) {
        Vector3 s = Project(v, p);
        if (s.z <= 1e-4f) continue;
        any = true;
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y);
        y1 = std::max(y1, s.y);
    }
    if (any) out = engine::Rect(x0, y0, x1 - x0, y1 - y0);
    return any;
}

void AddCorners(const engine::Bounds& b, std::vector<Vector3>& out) {
    const Vector3 lo = b.min(), hi = b.max();
    for (int i = 0; i < 8; ++i) out.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
}

namespace {

// One screen axis in camera space: a point at (a, depth) lands at a / (depth * tanHalf) in NDC.
// With the camera at (c, cz) a point (a_i, z_i) lies within NDC [lo, hi] when
//   lo * t * (z_i - cz) <= a_i - c <= hi * t * (z_i - cz),
// so for a given cz the camera's c may range over [max_i(a_i - hi t d_i), min_i(a_i - lo t d_i)].
struct Axis {
    std::vector<float> a;
    float lo = -1, hi = 1, t = 1;
    bool Range(const std::vector<float>& z, float cz, float& cMin, float& cMax) const {
        cMin = -std::numeric_limits<float>::max();
        cMax = std::numeric_limits<float>::max();
        for (size_t i = 0; i < a.size(); ++i) {
            const float d = z[i] - cz;
            cMin = std::max(cMin, a[i] - hi * t * d);
            cMax = std::min(cMax, a[i] - lo * t * d);
        }
        return cMin <= cMax;
    }
};

}  // namespace

bool FitInto(View& v, std::span<const Vector3> points, const engine::Rect& target, float closest) {
    if (points.empty() || !(target.width > 1.0f) || !(target.height > 1.0f) || !(v.width > 0) || !(v.height > 0))
        return false;
    const engine::Quaternion inv = engine::Quaternion::Inverse(v.rotation);
    Axis ax, ay;
    std::vector<float> z;
    ax.a.reserve(points.size());
    ay.a.reserve(points.size());
    z.reserve(points.size());
    float nearest = std::numeric_limits<float>::max();
    for (const Vector3& p : points) {
        // Camera-space coordinates relative to the world origin, so the camera's own position
        // is a plain offset on each axis.
        Vector3 l = inv * p;
        ax.a.push_back(l.x);
        ay.a.push_back(l.y);
        z.push_back(l.z);
        nearest = std::min(nearest, l.z);
    }
    const float tanV = std::tan(v.fieldOfView * engine::Mathf::Deg2Rad * 0.5f);
    ax.t = tanV * (v.width / v.height);
    ay.t = tanV;
    ax.lo = target.xMin() / v.width * 2.0f - 1.0f;
    ax.hi = target.xMax() / v.width * 2.0f - 1.0f;
    ay.lo = target.yMin() / v.height * 2.0f - 1.0f;
    ay.hi = target.yMax() / v.height * 2.0f - 1.0f;
    auto fits = [&](float cz) {
        float a, b;
        return ax.Range(z, cz, a, b) && ay.Range(z, cz, a, b);
    };
    // The largest cz (nearest camera) that still fits: pulling back only widens the ranges.
    float hiZ = nearest - std::max(closest, 0.01f);
    if (fits(hiZ)) {
        // Already fits this near: keep it, the view just cannot come closer.
    } else {
        float loZ = hiZ - 1.0f;
        int grow = 0;
        while (!fits(loZ)) {
            loZ = hiZ - (hiZ - loZ) * 2.0f;
            if (++grow > 40) return false;
        }
        float fitZ = loZ;
        for (int i = 0; i < 48; ++i) {
            float mid = 0.5f * (fitZ + hiZ);
            if (fits(mid))
                fitZ = mid;
            else
                hiZ = mid;
        }
        hiZ = fitZ;
    }
    // Sideways the camera moves as little as it can from where it was (the HUD is drawn about the
    // screen's middle line); up and down it centres the points in the room they have.
    const Vector3 was = inv * v.position;
    const float cz = std::min(hiZ, was.z);
    float x0, x1, y0, y1;
    ax.Range(z, cz, x0, x1);
    ay.Range(z, cz, y0, y1);
    Vector3 local{std::clamp(was.x, x0, x1), y0, cz};
    // Raising the camera lowers every point, the near ones most: find where the room left above
    // the points equals the room below.
    auto balance = [&](float cy) {
        float top = -1e30f, bottom = 1e30f;
        for (size_t i = 0; i < z.size(); ++i) {
            const float ndc = (ay.a[i] - cy) / (ay.t * (z[i] - cz));
            top = std::max(top, ndc);
            bottom = std::min(bottom, ndc);
        }
        return (ay.hi - top) - (bottom - ay.lo);
    };
    float lo = y0, hi = y1;
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        const float mid = 0.5f * (lo + hi);
        (balance(mid) < 0.0f ? lo : hi) = mid;
    }
    local.y = 0.5f * (lo + hi);
    v.position = v.rotation * local;
    return true;
}

}  // namespace framing
