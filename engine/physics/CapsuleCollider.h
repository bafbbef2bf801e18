#pragma once
// A capsule collider: height is the full length including both caps, along the direction axis
// (0 x, 1 y, 2 z). A height below twice the radius gives a sphere.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    // Each throws std::invalid_argument for a negative or non-finite value, or an axis outside 0-2.
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

    void Reflect(FieldVisitor& v) override;

protected:
    ColliderShape LocalShape(Vector3 lossyScale) const override;
    void ValidateSizes() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Shared by the capsule collider and the character mover.
ColliderShape CapsuleShape(float radius, float height, int axis, Vector3 center, Vector3 lossyScale);

}  // namespace engine
