#pragma once
// Ear-clipping triangulation of a simple polygon given as 2D points in order.
// Each ear test scans every remaining point: cubic in the worst case, meant for small authored
// outlines.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace Tandrix::Utility {

class Triangulator {
public:
    explicit Triangulator(const std::vector<engine::Vector2>& points) : m_points(points) {}

    // Indices into the points, three per triangle. Fewer than three points give none; a
    // degenerate polygon gives the triangles found before the attempts ran out, unreversed.
    std::vector<int32_t> Triangulate() const;

private:
    float Area() const;
    bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
    static bool InsideTriangle(engine::Vector2 A, engine::Vector2 B, engine::Vector2 C, engine::Vector2 P);

    std::vector<engine::Vector2> m_points;
};

}  // namespace Tandrix::Utility
