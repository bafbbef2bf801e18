#pragma once
// Mesh data: vertex streams, triangle lists per submesh, and bounds. Built-in primitives are
// shared meshes that live for the whole run; never change them, copy them first.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

enum class PrimitiveType { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh : public Asset {
public:
    Mesh() = default;

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // empty, or one per vertex
    std::vector<Vector2> uv;       // empty, or one per vertex
    std::vector<Color> colors;     // empty, or one per vertex

    void Reflect(FieldVisitor& v) override;

    // Submesh 0's triangles (three indices per triangle).
    const std::vector<int32_t>& triangles() const { return submeshes_.empty() ? kEmpty : submeshes_[0]; }
    // Replaces every submesh with this one list. Throws std::invalid_argument (and keeps the old
    // triangles) when the count is not a multiple of three or an index is outside the vertices.
    void SetTriangles(std::vector<int32_t> tris, int submesh = 0);
    const std::vector<int32_t>& GetTriangles(int submesh) const;
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubMeshCount(int n);

    // Area-weighted smooth normals per vertex (shared vertices are smoothed together).
    void RecalculateNormals();
    // Axis-aligned bounds of the vertices in mesh space.
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void Clear();

    // Grows on every change through the operations above or MarkChanged() (GPU upload caches).
    uint64_t version() const { return version_; }
    void MarkChanged() { ++version_; }
    int vertexCount() const { return static_cast<int>(vertices.size()); }

    // The shared built-in mesh of that shape (nullptr for None). Sizes follow the usual unit
    // primitives: cube 1, sphere diameter 1, capsule 2 tall and 1 wide, cylinder 2 tall and 1
    // wide, plane 10x10 on XZ facing up, quad 1x1 on XY facing -z (towards a default camera).
    static Mesh* GetPrimitive(PrimitiveType type);
    // The same shape with half the rings and segments (the round ones; others as GetPrimitive),
    // for where detail cannot be seen, such as shadow maps.
    static Mesh* GetCoarsePrimitive(PrimitiveType type);
    // "Cube", "Sphere", ... as names, for content that refers to built-in meshes by name.
    static Mesh* FindBuiltin(const std::string& name);

private:
    static Mesh* Primitive(PrimitiveType type, bool coarse);
    static const std::vector<int32_t> kEmpty;
    std::vector<std::vector<int32_t>> submeshes_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace engine
