#pragma once
// A frame-rate label from the smoothed scaled frame time. While the game is paused (time scale
// 0, so no game time passes) the label shows 0 rather than a rate that grows without bound.

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

class FPSText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> fpsText;
    float deltaTime = 0.0f;

    void Reflect(engine::FieldVisitor& v) override { v.Field("fpsText", fpsText); }
    void Update() override;
    // The smallest whole number not below 1 / smoothedDeltaTime; 0 for a time of 0.
    static int RateFor(float smoothedDeltaTime);
};
