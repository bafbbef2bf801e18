/*
 * Implements the renderer base together with its mesh and sprite variants. Enabling adds a
 * renderer to its world's RenderScene and disabling takes it out again. material(), materials()
 * and MaterialAt all go through InstanceSlot, which swaps the material in a slot for a private
 * copy held in instances_. The mesh and sprite bounds() overrides take a local box and turn it
 * into a world box with TransformBounds.
 */
#include "engine/render/Renderer.h"

#include <stdexcept>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v.Field("materials", sharedMaterials);
    v.Field("shadowCastingMode", shadowCastingMode);
    v.Field("receiveShadows", receiveShadows);
    v.Field("sortingLayer", sortingLayer);
    v.Field("sortingOrder", sortingOrder);
}

void Renderer::OnEnable() {
    if (Scene* s = sceneObject().scene()) RenderScene::Get(s->world()).Add(this);
}

void Renderer::OnDisable() {
    // Uses Find rather than Get: in a world without a RenderScene there is no list to leave.
    if (Scene* s = sceneObject().scene())
        if (RenderScene* rs = RenderScene::Find(s->world())) rs->Remove(this);
}

Material* Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get();
}

void Renderer::SetSharedMaterial(Material* m) {
    if (sharedMaterials.empty())
        sharedMaterials.emplace_back(m);
    else
        sharedMaterials[0] = m;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& list) {
    sharedMaterials.clear();
    for (Material* m : list) sharedMaterials.emplace_back(m);
}

// Ownership is decided by pointer identity against instances_, so a slot set back to a copy made
// earlier still counts as owned and is not copied again.
bool Renderer::HasOwnCopy(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= sharedMaterials.size()) return false;
    Material* m = sharedMaterials[static_cast<size_t>(slot)].get();
    if (!m) return false;
    for (auto& own : instances_)
        if (own.get() == m) return true;
    return false;
}

// Two slots that share one asset end up with two separate copies, since each call replaces just
// its own slot. Once a slot is given another asset, the next ask makes a further copy while
// instances_ keeps the old one.
Material* Renderer::InstanceSlot(size_t i) {
    Material* shared = sharedMaterials[i].get();
    if (!shared || HasOwnCopy(static_cast<int>(i))) return shared;
    // Copies live as long as the renderer, so references handed out earlier stay valid even
    // after the slot is given another material.
    auto copy = std::make_unique<Material>();
    copy->SetTypeInfo(shared->typeInfo());
    copy->name = shared->name + " (Instance)";
    copy->CopyFrom(*shared);
    copy->SetOriginal(shared);
    // Taken before the move, which leaves copy empty. When instances_ grows it moves the
    // unique_ptrs and not the materials, so this pointer stays valid.
    Material* raw = copy.get();
    instances_.push_back(std::move(copy));
    sharedMaterials[i] = raw;
    return raw;
}

Material* Renderer::material() {
    if (sharedMaterials.empty()) return nullptr;
    return InstanceSlot(0);
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(sharedMaterials.size());
    for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(InstanceSlot(i));
    return out;
}

Material* Renderer::MaterialAt(int i) {
    if (i < 0 || static_cast<size_t>(i) >= sharedMaterials.size())
        throw std::out_of_range("Renderer.MaterialAt: slot " + std::to_string(i) + " outside the " +
                                std::to_string(sharedMaterials.size()) + " materials of " + ToString());
    return InstanceSlot(static_cast<size_t>(i));
}

// The matrix is indexed [column][row]. For a quarter turn about z the columns are (0, 1, 0), (-1,
// 0, 0) and (0, 0, 1), so local extents (2, 1, 0) become (1, 2, 0); without fabs the x extent
// would come out as -1.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    // Extents of a rotated box: sum of the absolute matrix columns times the local extents.
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(m.m[0][row]) * local.extents.x + std::fabs(m.m[1][row]) * local.extents.y +
                 std::fabs(m.m[2][row]) * local.extents.z;
    return {c, e};
}

// ---- mesh filter and renderers ----------------------------------------------------------------

void MeshFilter::Reflect(FieldVisitor& v) {
    v.Field("mesh", sharedMesh);
    v.Field("primitive", primitive);
}

Mesh* MeshFilter::mesh() const {
    if (Mesh* m = sharedMesh.get()) return m;
    return Mesh::GetPrimitive(primitive);
}

// Replacing an owned mesh destroys the previous one, so pointers to it must not be kept across
// this call. Passing nullptr clears sharedMesh as well, and mesh() then falls back to the
// primitive.
Mesh* MeshFilter::SetOwnedMesh(std::unique_ptr<Mesh> m) {
    owned_ = std::move(m);
    sharedMesh = owned_.get();
    return owned_.get();
}

Mesh* MeshRenderer::mesh() const {
    MeshFilter* f = GetComponent<MeshFilter>();
    return f ? f->mesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    Mesh* m = mesh();
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!m) return {transform().position(), {}};
    return TransformBounds(m->bounds(), transform().localToWorldMatrix());
}

void SkinnedMeshRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v.Field("mesh", sharedMesh);
}

Bounds SkinnedMeshRenderer::bounds() const {
    Mesh* m = sharedMesh.get();
    if (!m) return {transform().position(), {}};
    return TransformBounds(m->bounds(), transform().localToWorldMatrix());
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
}

Bounds SpriteRenderer::bounds() const {
    Sprite* s = sprite.get();
    if (!s) return {transform().position(), {}};
    Vector2 size = s->worldSize();
    // The pivot sits at the object's origin.
    Vector3 centre{(0.5f - s->pivot.x) * size.x, (0.5f - s->pivot.y) * size.y, 0};
    // Flipping mirrors the quad about the pivot, not about its own middle. With size (2, 1) and
    // pivot (0, 0) the centre is (1, 0.5), and flipX moves it to (-1, 0.5); a centred pivot is
    // unaffected.
    if (flipX) centre.x = -centre.x;
    if (flipY) centre.y = -centre.y;
    return TransformBounds({centre, {size.x * 0.5f, size.y * 0.5f, 0}}, transform().localToWorldMatrix());
}

}  // namespace engine
