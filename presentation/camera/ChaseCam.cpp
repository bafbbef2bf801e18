/*
 * Drives a camera's transform once per frame in one of two ways. While shake time remains,
 * LateUpdate places the camera at a stored offset plus random jitter and returns early, so neither
 * the chase nor the turning runs. Otherwise it smooths towards the current anchor and then looks
 * at the target.
 */
#include "presentation/camera/ChaseCam.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace Tandrix::Utility {

void ChaseCam::Reflect(engine::FieldVisitor& v) {
    v.Field("lookAt", lookAt);
    v.Field("moveTo", moveTo);
    v.Field("rollTo", rollTo);
    v.Field("chaseTime", chaseTime);
    v.Field("shakeDuration", shakeDuration);
    v.Field("shakeAmount", shakeAmount);
    v.Field("decreaseFactor", decreaseFactor);
}

void ChaseCam::Awake() {
    // Keeps the configured time so that DisableRotation always scales from it: 0.5 becomes 2.0
    // however often it is called, and EnableRotation restores 0.5.
    chaseTimeReserve = chaseTime;
}

engine::Transform* ChaseCam::CurrentAnchor() const {
    if (cameraMode < 0 || cameraMode >= static_cast<int32_t>(moveTo.size())) return nullptr;
    return moveTo[static_cast<size_t>(cameraMode)].get();
}

void ChaseCam::Shake() {
    engine::Transform* anchor = CurrentAnchor();
    if (!anchor) return;
    engine::Transform& t = transform();
    // Chosen so that adding the anchor's camera-space position back, as LateUpdate does, gives the
    // present local position.
    shakeMoveTo = t.localPosition() - t.InverseTransformPoint(anchor->position());
    shakeDuration = kShakeTime;
}

void ChaseCam::SetCameraMode(int cMode) {
    if (cMode >= 0 && cMode < static_cast<int>(moveTo.size())) cameraMode = cMode;
}

void ChaseCam::Finish() {
    // Moves the anchor, not the camera, which then glides there through LateUpdate.
    if (engine::Transform* anchor = CurrentAnchor()) anchor->SetLocalPosition({-6.0f, 0.0f, 0.0f});
}

void ChaseCam::LateUpdate() {
    engine::Transform& t = transform();
    float dt = engine::Time::deltaTime();
    engine::Transform* anchor = CurrentAnchor();
    if (shakeDuration > 0.0f) {
        if (anchor)
            t.SetLocalPosition(shakeMoveTo + t.InverseTransformPoint(anchor->position()) +
                               engine::Random::insideUnitSphere() * shakeAmount);
        // With a decreaseFactor of 2, a 0.5 second shake ends after 0.25 seconds.
        shakeDuration -= dt * decreaseFactor;
        return;
    }
    if (anchor)
        t.SetPosition(
            engine::Vector3::SmoothDamp(t.position(), anchor->position(), mVelocity, chaseTime, dt));
    if (engine::Transform* target = lookAt.get()) {
        if (engine::Transform* roll = rollTo.get()) {
            engine::Vector3 up =
                engine::Vector3::SmoothDamp(t.up(), roll->up(), mRollVelocity, chaseTime, dt);
            t.LookAt(target->position(), up);
        } else {
            t.LookAt(target->position());
        }
    }
}

}  // namespace Tandrix::Utility
