/*
 * Holds vertex data with one triangle index list per submesh, derives normals and bounds from it,
 * and builds the built-in shapes. Methods that change a mesh raise version_, while direct writes
 * to the vertex vectors do not. Vertices have to be in place before SetTriangles, which checks
 * each index against them, and bounds are refreshed only on request. The shape builders follow
 * that order: fill the vertices, set the triangles, then fix up normals and bounds. Primitive runs
 * a builder on the first request for a shape and detail level and hands out the same mesh from
 * then on.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <memory>
#include <stdexcept>

namespace engine {

// GetTriangles returns a reference, so an out-of-range submesh needs an empty list that outlives
// the call.
const std::vector<int32_t> Mesh::kEmpty;

// Bounds are not visited, so they do not follow from loaded vertices until RecalculateBounds is
// called.
void Mesh::Reflect(FieldVisitor& v) {
    v.Field("vertices", vertices);
    v.Field("normals", normals);
    v.Field("uv", uv);
    v.Field("colors", colors);
    v.Field("submeshes", submeshes_);
    ++version_;
}

// Shrinking drops the last index lists; growing adds empty ones.
void Mesh::SetSubMeshCount(int n) {
    if (n < 0) throw std::invalid_argument("Mesh.SetSubMeshCount: negative count " + std::to_string(n));
    submeshes_.resize(static_cast<size_t>(n));
    ++version_;
}

// All checks come before the first change, so a throw leaves the mesh as it was. Setting submesh 2
// on a mesh with one list grows it to three and leaves list 1 empty. An empty tris is valid and
// clears the submesh.
void Mesh::SetTriangles(std::vector<int32_t> tris, int submesh) {
    if (submesh < 0) throw std::invalid_argument("Mesh.SetTriangles: negative submesh index on " + name);
    if (tris.size() % 3 != 0)
        throw std::invalid_argument("Mesh.SetTriangles: " + std::to_string(tris.size()) +
                                    " indices is not a whole number of triangles on mesh '" + name + "'");
    for (int32_t i : tris)
        if (i < 0 || i >= vertexCount())
            throw std::invalid_argument("Mesh.SetTriangles: index " + std::to_string(i) + " outside the " +
                                        std::to_string(vertexCount()) + " vertices of mesh '" + name + "'");
    if (static_cast<size_t>(submesh) >= submeshes_.size())
        submeshes_.resize(static_cast<size_t>(submesh) + 1);
    submeshes_[static_cast<size_t>(submesh)] = std::move(tris);
    ++version_;
}

// The reference is into submeshes_, so it must not be held across SetSubMeshCount, SetTriangles or
// Clear.
const std::vector<int32_t>& Mesh::GetTriangles(int submesh) const {
    if (submesh < 0 || static_cast<size_t>(submesh) >= submeshes_.size()) return kEmpty;
    return submeshes_[static_cast<size_t>(submesh)];
}

// Sums the face normals at each vertex and normalises at the end. The cross product's length is
// twice the triangle's area, so large triangles weigh more. Vertices shared between faces come out
// smooth; a hard edge needs separate vertices on each side.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    for (auto& tris : submeshes_)
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            auto a = static_cast<size_t>(tris[t]), b = static_cast<size_t>(tris[t + 1]),
                 c = static_cast<size_t>(tris[t + 2]);
            // The vertices can have been shortened since the indices were checked. A negative
            // index has become a huge size_t by now, so the upper bound catches it too.
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Left-handed: clockwise triangles (seen from the front) face the viewer.
            Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    for (auto& n : normals) n.Normalize();
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
    } else {
        // Starting from the first vertex, not from zero, keeps the origin out of the box when the
        // mesh lies away from it. Corners at 2 and 6 on an axis give centre 4 and extent 2.
        Vector3 lo = vertices[0], hi = vertices[0];
        for (auto& p : vertices) {
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
        }
        bounds_.center = (lo + hi) * 0.5f;
        bounds_.extents = (hi - lo) * 0.5f;
    }
    ++version_;
}

// version_ goes on counting, so a cleared and refilled mesh is not mistaken for its earlier
// content.
void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    submeshes_.clear();
    bounds_ = {};
    ++version_;
}

// ---- built-in primitives --------------------------------------------------------------------

namespace {

// Writes vertices straight into the mesh but gathers the indices aside, because SetTriangles
// replaces a whole list and needs the vertices to exist. Add returns the index to pass to Quad.
// Finish comes last and only once, since it moves the indices out.
struct Builder {
    Mesh& m;
    std::vector<int32_t> tris;
    int32_t Add(Vector3 p, Vector3 n, Vector2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return static_cast<int32_t>(m.vertices.size() - 1);
    }
    // Corners in clockwise order seen from the side the normal points to.
    void Quad(int32_t a, int32_t b, int32_t c, int32_t d) { tris.insert(tris.end(), {a, b, c, a, c, d}); }
    void Finish() {
        m.SetTriangles(std::move(tris));
        m.RecalculateBounds();
    }
};

// Each face gets its own four vertices, 24 in all, because the three faces meeting at a corner
// need different normals and texture coordinates there.
void BuildCube(Mesh& m) {
    Builder b{m, {}};
    const Vector3 n[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (auto& nn : n) {
        // Face axes as seen from outside, so the corners below run clockwise (front facing).
        Vector3 up = std::fabs(nn.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        // The up axis must not be parallel to the normal or this product would be zero, hence z
        // for the top and bottom faces. For the face (0, 0, -1), up is (0, 1, 0) and right becomes
        // (1, 0, 0), so v0 to v3 run bottom left, top left, top right, bottom right.
        Vector3 right = Vector3::Cross(nn, up);
        Vector3 c = nn * 0.5f;
        int32_t v0 = b.Add(c - right * 0.5f - up * 0.5f, nn, {0, 0});
        int32_t v1 = b.Add(c - right * 0.5f + up * 0.5f, nn, {0, 1});
        int32_t v2 = b.Add(c + right * 0.5f + up * 0.5f, nn, {1, 1});
        int32_t v3 = b.Add(c + right * 0.5f - up * 0.5f, nn, {1, 0});
        b.Quad(v0, v1, v2, v3);
    }
    b.Finish();
}

// A surface of revolution about y: rings from bottom to top, each a profile (radius, height).
void BuildRevolved(Mesh& m, const std::vector<std::array<float, 2>>& profile, int segments,
                   bool smoothNormals) {
    // The profile needs at least two rings, since v is divided by rings - 1. The seam column is
    // stored twice, at s = 0 and s = segments, because the same position needs both u = 0 and u =
    // 1.
    Builder b{m, {}};
    int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 p{profile[r][0] * std::cos(a), profile[r][1], profile[r][0] * std::sin(a)};
            // The zero normal is a placeholder: a caller that passes smoothNormals as false has to
            // fill in the normals itself.
            b.Add(p, Vector3{},
                  {static_cast<float>(s) / static_cast<float>(segments),
                   static_cast<float>(r) / static_cast<float>(rings - 1)});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // A ring takes segments + 1 indices because of the doubled seam. With 24 segments, r =
            // 1 and s = 0 give i0 = 25 and, one ring up, j0 = 50.
            int32_t i0 = r * (segments + 1) + s, i1 = i0 + 1;
            int32_t j0 = i0 + segments + 1, j1 = j0 + 1;
            // Angle grows counter-clockwise seen from above, so this order faces outwards.
            b.Quad(i0, j0, j1, i1);
        }
    m.SetTriangles(std::move(b.tris));
    if (smoothNormals) m.RecalculateNormals();
    m.RecalculateBounds();
}

void AddCap(Mesh& m, float y, float radius, int segments, bool top) {
    // Starts from the triangles already there, because SetTriangles replaces the list and would
    // otherwise drop the side wall.
    std::vector<int32_t> tris = m.triangles();
    Vector3 n{0, top ? 1.0f : -1.0f, 0};
    // The cap has its own centre and rim vertices: the wall's rim points sideways and cannot share
    // the cap's normal. The rim starts at centre + 1.
    auto centre = static_cast<int32_t>(m.vertices.size());
    m.vertices.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uv.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        m.normals.push_back(n);
        m.uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) {
        int32_t a = centre + 1 + s, c = a + 1;
        // The angle runs counter-clockwise seen from above, so the top takes the next rim point
        // first to be clockwise from outside, and the bottom takes the reverse.
        if (top)
            tris.insert(tris.end(), {centre, c, a});
        else
            tris.insert(tris.end(), {centre, a, c});
    }
    m.SetTriangles(std::move(tris));
}

// Coarse primitives have half the rings and segments: for shadow maps, where a head is a few
// texels across and every vertex costs a software renderer's single vertex thread.
void BuildSphere(Mesh& m, int detail) {
    std::vector<std::array<float, 2>> profile;
    const int rings = 16 / detail;
    for (int r = 0; r <= rings; ++r) {
        // phi goes from -90 to 90 degrees, pole to pole. At detail 1 this makes 17 rings of 25
        // vertices, at detail 2 only 9 of 13.
        float phi = -Mathf::PI / 2 + Mathf::PI * static_cast<float>(r) / rings;
        profile.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi)});
    }
    BuildRevolved(m, profile, 24 / detail, false);
    // The sphere is centred on the origin, so a vertex's direction is its exact normal. This also
    // avoids the visible seam that averaging would leave at the doubled column.
    for (size_t i = 0; i < m.vertices.size(); ++i) m.normals[i] = m.vertices[i].normalized();
    // The normals were written directly, after the last method that raises version_, so the change
    // is announced separately.
    m.MarkChanged();
}

// Two hemispheres of radius 0.5 are centred at y = -0.5 and 0.5, for a total height of 2. Both
// include their equator ring, and the quads joining those two rings form the straight wall.
void BuildCapsule(Mesh& m, int detail) {
    std::vector<std::array<float, 2>> profile;
    const int half = 8 / detail;
    for (int r = 0; r <= half; ++r) {  // bottom hemisphere
        float phi = -Mathf::PI / 2 + (Mathf::PI / 2) * static_cast<float>(r) / half;
        profile.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi)});
    }
    for (int r = 0; r <= half; ++r) {  // top hemisphere
        float phi = (Mathf::PI / 2) * static_cast<float>(r) / half;
        profile.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    BuildRevolved(m, profile, 24 / detail, false);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Vector3 p = m.vertices[i];
        Vector3 c{0, p.y > 0 ? 0.5f : -0.5f, 0};
        // c is the nearest point on the core segment from -0.5 to 0.5. A vertex at y = 0.8 is
        // measured from 0.5, while one on the straight part is measured at its own height and gets
        // a level normal.
        if (std::fabs(p.y) <= 0.5f) c.y = p.y;
        m.normals[i] = (p - c).normalized();
    }
    m.MarkChanged();
}

void BuildCylinder(Mesh& m, int detail) {
    BuildRevolved(m, {{0.5f, -1.0f}, {0.5f, 1.0f}}, 24 / detail, false);
    // This has to run before the caps are added, since it overwrites all normals present and would
    // tilt the caps' sideways.
    for (size_t i = 0; i < m.vertices.size(); ++i)
        m.normals[i] = Vector3{m.vertices[i].x, 0, m.vertices[i].z}.normalized();
    AddCap(m, 1.0f, 0.5f, 24 / detail, true);
    AddCap(m, -1.0f, 0.5f, 24 / detail, false);
    m.RecalculateBounds();
}

void BuildPlane(Mesh& m) {
    Builder b{m, {}};
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({-5.0f + static_cast<float>(x), 0, -5.0f + static_cast<float>(z)}, Vector3::up(),
                  {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Rows are 11 vertices apart. For z = 1 and x = 2, i is 13 and the corners are 13, 24,
            // 25 and 14, clockwise seen from above.
            int32_t i = z * (cells + 1) + x;
            b.Quad(i, i + cells + 1, i + cells + 2, i + 1);
        }
    b.Finish();
}

void BuildQuad(Mesh& m) {
    Builder b{m, {}};
    // The quad faces -z, so it is seen by a viewer looking along +z, and only its front has
    // triangles.
    Vector3 n = Vector3::back();
    int32_t v0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    int32_t v1 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    int32_t v2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    int32_t v3 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    b.Quad(v0, v1, v2, v3);
    b.Finish();
}

}  // namespace

Mesh* Mesh::GetPrimitive(PrimitiveType type) { return Primitive(type, false); }

Mesh* Mesh::GetCoarsePrimitive(PrimitiveType type) {
    // Only the round shapes have rings and segments to halve; the others return the same mesh as
    // GetPrimitive.
    if (type == PrimitiveType::Sphere || type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder)
        return Primitive(type, true);
    return GetPrimitive(type);
}

Mesh* Mesh::Primitive(PrimitiveType type, bool coarse) {
    // Built once and kept for the whole process: shared by every runtime, never freed, so no
    // reference to them can dangle at shutdown.
    static Mesh* meshes[2][7] = {};
    auto i = static_cast<size_t>(type);
    // Must come before the table access, since an out-of-range value would index past its end.
    if (type == PrimitiveType::None || i >= 7) return nullptr;
    Mesh*& slot = meshes[coarse ? 1 : 0][i];
    if (!slot) {
        auto* m = new Mesh();
        static const char* names[7] = {"", "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
        const int detail = coarse ? 2 : 1;
        m->name = names[i];
        m->path = std::string("builtin/") + names[i] + (coarse ? " (coarse)" : "");
        switch (type) {
            case PrimitiveType::Cube:
                BuildCube(*m);
                break;
            case PrimitiveType::Sphere:
                BuildSphere(*m, detail);
                break;
            case PrimitiveType::Capsule:
                BuildCapsule(*m, detail);
                break;
            case PrimitiveType::Cylinder:
                BuildCylinder(*m, detail);
                break;
            case PrimitiveType::Plane:
                BuildPlane(*m);
                break;
            case PrimitiveType::Quad:
                BuildQuad(*m);
                break;
            case PrimitiveType::None:
                break;
        }
        // The slot is filled only after the build has finished, so if a builder throws, the next
        // request starts afresh rather than returning half a mesh.
        slot = m;
    }
    return slot;
}

Mesh* Mesh::FindBuiltin(const std::string& n) {
    static const std::pair<const char*, PrimitiveType> table[] = {
        {"Cube", PrimitiveType::Cube},       {"Sphere", PrimitiveType::Sphere},
        {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
        {"Plane", PrimitiveType::Plane},     {"Quad", PrimitiveType::Quad}};
    // Accepts both "Cube" and "builtin/Cube"; the prefix is 8 characters long. The match is exact
    // and case-sensitive, so the path of a coarse mesh, such as "builtin/Sphere (coarse)", finds
    // nothing and gives nullptr.
    std::string key = n.rfind("builtin/", 0) == 0 ? n.substr(8) : n;
    for (auto& [name, type] : table)
        if (key == name) return GetPrimitive(type);
    return nullptr;
}

}  // namespace engine
