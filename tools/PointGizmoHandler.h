#pragma once
// Holds the outline points and material of a generated polygon mesh.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"

namespace Tandrix::Utility {

// A sphere for a debug view to draw.
struct GizmoSphere {
    engine::Vector3 center;
    float radius = 0;
    engine::Color color;
};

class PointGizmoHandler : public engine::Behaviour {
public:
    std::vector<engine::Vector2> vertices;
    engine::Ref<engine::Material> textureMaterial;

    void Reflect(engine::FieldVisitor& v) override;

    void SetMaterial(engine::Material* material) { textureMaterial = material; }
    engine::Material* GetMaterial() const { return textureMaterial.get(); }
    std::vector<engine::Vector2> GetPoints() const { return vertices; }

    // A red sphere of radius 0.1 at (x, y, 0) for every point, appended to out.
    void DrawGizmos(std::vector<GizmoSphere>& out) const;
};

}  // namespace Tandrix::Utility
