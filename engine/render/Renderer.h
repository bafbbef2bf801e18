#pragma once
// Base of everything drawn in the world: a material list, shadow flags, sorting and bounds.
//
// Materials follow the instance-on-first-ask rule: sharedMaterials are the assets as authored;
// material() / materials() first replace each shared slot by a copy that belongs to this
// renderer (named "<name> (Instance)"), so changing it never touches other renderers. Asking
// again returns the same copies. Setters assign what they are given without copying.

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
public:
    ~Renderer() override;

    std::vector<Ref<Material>> sharedMaterials;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingLayer = 0;
    int sortingOrder = 0;

    void Reflect(FieldVisitor& v) override;

    // First shared material, or nullptr.
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* m);
    void SetSharedMaterials(const std::vector<Material*>& list);
    // Slot 0 as this renderer's own copy (made on first ask); nullptr when there is no slot 0.
    Material* material();
    void SetMaterial(Material* m) { SetSharedMaterial(m); }
    // Every slot as this renderer's own copy; empty slots stay nullptr.
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& list) { SetSharedMaterials(list); }
    // Slot i as this renderer's own copy; throws std::out_of_range outside the list.
    Material* MaterialAt(int i);
    bool HasOwnCopy(int slot) const;

    // World-space bounds of what is drawn.
    virtual Bounds bounds() const = 0;
    bool isVisible = true;  // set by the back end from culling

protected:
    Renderer() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    Material* InstanceSlot(size_t i);
    std::vector<std::unique_ptr<Material>> instances_;
};

// Axis-aligned world bounds of local bounds under a transform.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld);

}  // namespace engine
