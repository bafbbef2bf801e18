#pragma once
// Counts a number from one value to another on a text label, on real time.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Text.h"

class IncrementText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> myText;
    float duration = 0.5f;
    engine::Ease ease = engine::Ease::OutQuad;
    std::string before;
    std::string after;
    engine::TweenHandle incrementTween;

    void Reflect(engine::FieldVisitor& v) override;
    // The label shows before + the number truncated toward zero + after on every step.
    void SetValue(float from, float to);
};
