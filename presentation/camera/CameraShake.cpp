/*
 * Makes itself the shaker while enabled and hands requests to the brain on its own object; without
 * one they are dropped.
 */
#include "presentation/camera/CameraShake.h"

#include <algorithm>

#include "engine/vcam/CameraBrain.h"

void CameraShake::Reflect(engine::FieldVisitor& v) { v.Field("maxAmplitude", maxAmplitude); }

void CameraShake::OnEnable() { ScreenShake::SetShaker(this); }
void CameraShake::OnDisable() { ScreenShake::ClearShaker(this); }

// Clamped before scaling: with maxAmplitude 0.6, strength 0.5 gives 0.3 and strength 3 gives 0.6.
void CameraShake::Shake(float strength, float duration) {
    if (engine::CameraBrain* brain = GetComponent<engine::CameraBrain>())
        brain->Shake(std::clamp(strength, 0.0f, 1.0f) * maxAmplitude, duration);
}
