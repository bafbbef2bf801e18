/*
 * Cuts a polygon into triangles by removing one convex corner at a time. Triangulate lists the
 * point indices counter-clockwise, using the sign of Area, and asks Snip about three neighbours at
 * a time. Snip refuses a corner that bends inward or whose triangle contains another remaining
 * point, which InsideTriangle decides.
 */
#include "tools/Triangulator.h"

#include <algorithm>

namespace Tandrix::Utility {

using engine::Vector2;

float Triangulator::Area() const {
    int n = static_cast<int>(m_points.size());
    float a = 0.0f;
    // Starting p at the last point includes the closing edge. The sum is positive for
    // counter-clockwise points: (0,0), (1,0), (1,1), (0,1) give 1.
    for (int p = n - 1, q = 0; q < n; p = q++) {
        Vector2 pv = m_points[static_cast<size_t>(p)], qv = m_points[static_cast<size_t>(q)];
        a += pv.x * qv.y - qv.x * pv.y;
    }
    return a * 0.5f;
}

// Expects A, B, C counter-clockwise; a point on an edge counts as inside.
bool Triangulator::InsideTriangle(Vector2 A, Vector2 B, Vector2 C, Vector2 P) {
    float ax = C.x - B.x, ay = C.y - B.y;
    float bx = A.x - C.x, by = A.y - C.y;
    float cx = B.x - A.x, cy = B.y - A.y;
    float apx = P.x - A.x, apy = P.y - A.y;
    float bpx = P.x - B.x, bpy = P.y - B.y;
    float cpx = P.x - C.x, cpy = P.y - C.y;
    if (!(ax * bpy - ay * bpx >= 0.0f)) return false;
    if (!(bx * cpy - by * cpx >= 0.0f)) return false;
    return cx * apy - cy * apx >= 0.0f;
}

bool Triangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
    Vector2 A = m_points[static_cast<size_t>(V[static_cast<size_t>(u)])];
    Vector2 B = m_points[static_cast<size_t>(V[static_cast<size_t>(v)])];
    Vector2 C = m_points[static_cast<size_t>(V[static_cast<size_t>(w)])];
    // This is twice the signed area of the triangle, so inward and straight corners fail.
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < engine::Mathf::Epsilon) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        if (InsideTriangle(A, B, C, m_points[static_cast<size_t>(V[static_cast<size_t>(p)])])) return false;
    }
    return true;
}

std::vector<int32_t> Triangulator::Triangulate() const {
    std::vector<int32_t> indices;
    int n = static_cast<int>(m_points.size());
    if (n < 3) return indices;

    // Always walk the polygon counter-clockwise.
    std::vector<int> V(static_cast<size_t>(n));
    bool ccw = Area() > 0.0f;
    for (int i = 0; i < n; ++i) V[static_cast<size_t>(i)] = ccw ? i : n - 1 - i;

    int nv = n;
    int count = 2 * nv;
    // The first pass wraps round to test corner 0. The unit square 0, 1, 2, 3 yields 3,0,1 and
    // then 1,2,3.
    for (int v = nv - 1; nv > 2;) {
        if (count-- <= 0) return indices;  // degenerate: what was found, as found
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (Snip(u, v, w, nv, V)) {
            indices.push_back(V[static_cast<size_t>(u)]);
            indices.push_back(V[static_cast<size_t>(v)]);
            indices.push_back(V[static_cast<size_t>(w)]);
            // Closing the gap keeps the outline order, and position v now holds the next point.
            for (int s = v, t = v + 1; t < nv; ++s, ++t)
                V[static_cast<size_t>(s)] = V[static_cast<size_t>(t)];
            --nv;
            // Each ear found renews the budget of two rounds of tries.
            count = 2 * nv;
        }
    }
    // Reversing the whole list turns each triangle clockwise: 3,0,1,1,2,3 becomes 3,2,1,1,0,3.
    std::reverse(indices.begin(), indices.end());
    return indices;
}

}  // namespace Tandrix::Utility
