#pragma once
// A box collider: an axis-aligned box in the object's space, of the given size around its centre.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 size() const { return size_; }
    // Throws std::invalid_argument for a negative or non-finite component.
    void SetSize(Vector3 s);

    void Reflect(FieldVisitor& v) override;

protected:
    ColliderShape LocalShape(Vector3 lossyScale) const override;
    void ValidateSizes() const override;

private:
    Vector3 size_ = Vector3::one();
};

}  // namespace engine
