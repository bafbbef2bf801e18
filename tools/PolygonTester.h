#pragma once
// Authoring action: triangulates a PointGizmoHandler's outline into a flat mesh on this object.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "tools/PointGizmoHandler.h"

namespace Tandrix::Utility {

class PolygonTester : public engine::Behaviour {
public:
    engine::Ref<PointGizmoHandler> handler;
    std::vector<engine::Vector2> vertices2D;
    engine::Ref<engine::Material> meshMaterial;

    void Reflect(engine::FieldVisitor& v) override;

    // Adds a mesh renderer and a mesh filter each time it is called (used once per object).
    // Throws engine::MissingReference without a handler.
    void DoTriangulate();
};

}  // namespace Tandrix::Utility
