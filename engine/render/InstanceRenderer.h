#pragma once
// A renderer whose parts are made in code: each frame the back end asks it for mesh instances (a
// mesh, a material, a world matrix, a tint, flags) and draws them batched with every other mesh.
// Procedural figures and effects use it instead of one scene object per part.
//
// Flags of an instance:
//   kInstanceNoShadow    casts no shadow
//   kInstanceSilhouette  where something opaque stands in front of it, a flat see-through
//                        silhouette in its colour is drawn over the occluder, so it is never lost

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

enum RenderInstanceFlags : uint32_t {
    kInstanceNoShadow = 1u << 0,
    kInstanceSilhouette = 1u << 1,
};

struct RenderInstance {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    Matrix4x4 model;                     // local to world
    const Material* material = nullptr;  // nullptr: the renderer's first shared material
    Color tint = Color::white();         // multiplies the material's colour
    uint32_t flags = 0;
};

class InstanceRenderer : public Renderer {
public:
    // Appends what to draw this frame. Called by the back end once per camera that draws the
    // renderer, so it must not assume one call per frame.
    virtual void SubmitInstances(std::vector<RenderInstance>& out) = 0;
    // World bounds of the parts: the object's position with the given half extents.
    Bounds bounds() const override { return {transform().position(), boundsExtents}; }

    Vector3 boundsExtents{1, 1, 1};

protected:
    InstanceRenderer() = default;
};

}  // namespace engine
