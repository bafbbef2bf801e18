#pragma once
// The character mover: an upright capsule moved by displacements. Move slides along solid
// colliders, climbs ledges up to stepOffset and reports where it touched. It is a collider of
// its own (triggers see it, dynamic bodies are pushed by it) and wants no rigid body.

#include "engine/physics/Collider.h"

namespace engine {

enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

class CharacterController : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    float slopeLimit() const { return slopeLimit_; }
    float stepOffset() const { return stepOffset_; }
    float skinWidth() const { return skinWidth_; }
    float minMoveDistance() const { return minMoveDistance_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetSlopeLimit(float degrees);
    void SetStepOffset(float s);
    void SetSkinWidth(float s);
    void SetMinMoveDistance(float d);

    // Moves by the displacement with collide-and-slide against solid colliders.
    CollisionFlags Move(Vector3 motion);
    // Moves at speed (units per second, y ignored) under gravity for this frame; true when grounded.
    bool SimpleMove(Vector3 speed);

    bool isGrounded() const { return isGrounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // The displacement of the last Move divided by its frame time.
    Vector3 velocity() const { return velocity_; }

    void Reflect(FieldVisitor& v) override;

protected:
    ColliderShape LocalShape(Vector3 lossyScale) const override;
    void ValidateSizes() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    bool isGrounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
    float fallSpeed_ = 0;  // SimpleMove's accumulated gravity
};

}  // namespace engine
