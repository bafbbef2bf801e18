#pragma once
// Draws the mesh of the MeshFilter on the same object with one material per submesh.

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
public:
    // The mesh of the object's MeshFilter, or nullptr.
    Mesh* mesh() const;
    Bounds bounds() const override;
};

// A renderer with its own mesh (animated characters and props); bone skinning is not modelled,
// the mesh is drawn rigidly with the object.
class SkinnedMeshRenderer : public Renderer {
public:
    Ref<Mesh> sharedMesh;
    void Reflect(FieldVisitor& v) override;
    Bounds bounds() const override;
};

}  // namespace engine
