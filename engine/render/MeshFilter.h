#pragma once
// Gives a mesh renderer its mesh: an asset mesh, or one of the built-in shapes by name.

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    Ref<Mesh> sharedMesh;
    PrimitiveType primitive = PrimitiveType::None;  // used while sharedMesh is not set

    void Reflect(FieldVisitor& v) override;

    // sharedMesh, else the built-in primitive, else nullptr.
    Mesh* mesh() const;
    void SetMesh(Mesh* m) { sharedMesh = m; }
    // A mesh made in code, owned by this filter from now on.
    Mesh* SetOwnedMesh(std::unique_ptr<Mesh> m);

private:
    std::unique_ptr<Mesh> owned_;
};

}  // namespace engine
