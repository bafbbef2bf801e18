#pragma once
// A virtual camera: a pose the main camera can show. Turning its scene object on makes it a
// candidate; the CameraBrain on the main camera shows the live one (highest priority, then the
// most recently activated) and blends when the live one changes.
//
// Follow: the camera sits at the follow target's position plus followOffset. The offset is in
// world axes by default (the view keeps its angle however the target turns); with
// FollowSpace::Target it turns with the target. Without a follow target the camera stays where
// its transform is. Look-at: the camera aims at the look-at target; without one it keeps its
// transform's rotation (so code may turn it directly).

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

struct CameraPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
};

class VirtualCamera final : public Behaviour {
public:
    enum class FollowSpace { World = 0, Target = 1 };

    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Vector3 followOffset{0.0f, 0.0f, -10.0f};
    FollowSpace followSpace = FollowSpace::World;
    // Seconds the position takes to settle on each world axis (critically damped); 0 is rigid.
    Vector3 damping;
    // Lens.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Computes the pose for this frame and writes it to the camera's own transform. The brain
    // calls it for the cameras it shows.
    void UpdateState(float deltaTime);
    const CameraPose& State() const { return state_; }
    // The next update jumps to the target without damping (done on every activation).
    void SnapToTarget() { snap_ = true; }

    uint64_t activationSequence() const { return activation_; }

private:
    CameraPose state_;
    Vector3 velocity_;
    bool snap_ = true;
    uint64_t activation_ = 0;
};

// The enabled virtual cameras of a runtime.
class VirtualCameraRegistry final : public Subsystem {
public:
    explicit VirtualCameraRegistry(World&) {}
    void Add(VirtualCamera& c);
    void Remove(VirtualCamera& c);
    uint64_t NextSequence() { return ++sequence_; }
    // Highest priority, ties to the most recently activated; nullptr when none is enabled.
    VirtualCamera* Live() const;
    int count() const { return static_cast<int>(cameras_.size()); }

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    uint64_t sequence_ = 0;
};

}  // namespace engine
