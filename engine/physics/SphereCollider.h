#pragma once
// A sphere collider; its radius grows with the largest axis of the object's scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    // Throws std::invalid_argument for a negative or non-finite radius.
    void SetRadius(float r);

    void Reflect(FieldVisitor& v) override;

protected:
    ColliderShape LocalShape(Vector3 lossyScale) const override;
    void ValidateSizes() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
