#pragma once
// A self-contained chase camera: it glides (critically damped) to the anchor of its current mode,
// looks at an optional target with an optional rolling up direction, and can shake around the
// anchor. Runs after every frame's updates, so it sees where the targets went this frame.
//
// Without an anchor at cameraMode the chase, Shake, Finish and the shake's placement are skipped
// (the shake time still runs down); SetCameraMode keeps the old mode for a value outside the
// anchors, negative ones included.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"

namespace Tandrix::Utility {

class ChaseCam : public engine::Behaviour {
public:
    static constexpr float kShakeTime = 0.5f;

    engine::Ref<engine::Transform> lookAt;
    std::vector<engine::Ref<engine::Transform>> moveTo;
    engine::Ref<engine::Transform> rollTo;
    float chaseTime = 0.5f;
    float shakeDuration = 0.5f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    engine::Vector3 shakeMoveTo;
    engine::Vector3 mVelocity;
    engine::Vector3 mRollVelocity;
    int32_t cameraMode = 0;
    float chaseTimeReserve = 0.0f;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

    void Shake();
    void SetCameraMode(int cMode);
    void DisableRotation() { chaseTime = chaseTimeReserve * 4.0f; }
    void EnableRotation() { chaseTime = chaseTimeReserve; }
    void Finish();

    // The anchor of the current mode, or nullptr.
    engine::Transform* CurrentAnchor() const;
};

}  // namespace Tandrix::Utility
