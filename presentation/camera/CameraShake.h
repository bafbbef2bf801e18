#pragma once
// The level camera's side of ScreenShake::Shake: while enabled it is the game's shaker and jolts the
// camera brain on the same object (strength 1 = maxAmplitude world units).

#include "engine/core/Behaviour.h"
#include "presentation/camera/ScreenShake.h"

class CameraShake : public engine::Behaviour, public ScreenShake::Shaker {
public:
    float maxAmplitude = 0.6f;  // authored

    void Reflect(engine::FieldVisitor& v) override;
    void Shake(float strength, float duration) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
