/*
 * Defines the field lists of the utility types, the mesh building of PolygonTester and the
 * registration of the behaviours. DoTriangulate takes the outline from the handler, has
 * Triangulator turn it into indices, and puts the resulting mesh and material on its own object.
 * The Reflect methods pair each field with a text name.
 */
#include "tools/UtilityTypes.h"

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tools/HierarchyHighlighter.h"
#include "tools/PointGizmoHandler.h"
#include "tools/PolygonTester.h"
#include "tools/QXEventTrigger.h"
#include "tools/QXVector2Int.h"
#include "tools/Triangulator.h"

namespace Tandrix::Utility {

void QXVector2Int::Reflect(engine::FieldVisitor& v) {
    v.Field("X", X);
    v.Field("Y", Y);
}

void PointGizmoHandler::Reflect(engine::FieldVisitor& v) {
    v.Field("vertices", vertices);
    v.Field("textureMaterial", textureMaterial);
}

void PointGizmoHandler::DrawGizmos(std::vector<GizmoSphere>& out) const {
    for (auto& p : vertices) out.push_back({{p.x, p.y, 0.0f}, 0.1f, engine::Color{1, 0, 0, 1}});
}

void PolygonTester::Reflect(engine::FieldVisitor& v) {
    v.Field("handler", handler);
    v.Field("vertices2D", vertices2D);
    v.Field("meshMaterial", meshMaterial);
}

void PolygonTester::DoTriangulate() {
    // The handler is used before anything else changes, so a missing one leaves the fields and the
    // object as they were. The outline and material are then kept as copies in this component's
    // fields, replacing earlier values.
    vertices2D = handler->GetPoints();
    meshMaterial = handler->textureMaterial.get();
    std::vector<int32_t> indices = Triangulator(vertices2D).Triangulate();

    auto mesh = std::make_unique<engine::Mesh>();
    mesh->name = sceneObject().name + " polygon";
    // Vertices keep the outline order because the indices refer to them by position.
    for (auto& p : vertices2D) mesh->vertices.push_back({p.x, p.y, 0.0f});
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();

    auto* renderer = sceneObject().AddComponent<engine::MeshRenderer>();
    auto* filter = sceneObject().AddComponent<engine::MeshFilter>();
    // The filter takes over the mesh here, so the local pointer is empty from now on and all
    // changes to the mesh must come earlier.
    filter->SetOwnedMesh(std::move(mesh));
    renderer->SetSharedMaterial(meshMaterial.get());
}

}  // namespace Tandrix::Utility

namespace Scripts::Utility {

void HierarchyHighlighter::Reflect(engine::FieldVisitor& v) {
    v.Field("Text_Color", Text_Color);
    v.Field("TextStyle", TextStyle);
    v.Field("Background_Color", Background_Color);
    v.Field("Custom_Inactive_Colors", Custom_Inactive_Colors);
    v.Field("Text_Color_Inactive", Text_Color_Inactive);
    v.Field("TextStyle_Inactive", TextStyle_Inactive);
    v.Field("Background_Color_Inactive", Background_Color_Inactive);
}

}  // namespace Scripts::Utility

namespace Tandrix::Utility {

void RegisterUtilityTypes() {
    engine::RegisterType<QXEventTrigger>("QXEventTrigger");
    engine::RegisterType<PointGizmoHandler>("PointGizmoHandler");
    engine::RegisterType<PolygonTester>("PolygonTester");
    engine::RegisterType<Scripts::Utility::HierarchyHighlighter>("HierarchyHighlighter");
    // The cast is unchecked and relies on the type name given here matching the component passed
    // in. Arguments stored in the call are ignored, as Raise takes none.
    engine::RegisterEventMethod(
        "QXEventTrigger", "Raise",
        [](engine::Component& c, const engine::PersistentCall&) { static_cast<QXEventTrigger&>(c).Raise(); });
}

}  // namespace Tandrix::Utility
