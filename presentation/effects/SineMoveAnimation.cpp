/*
 * Subscribes Apply to the engine's update timer on start, and derives the position from the clock
 * alone, so no progress is stored.
 */
#include "presentation/effects/SineMoveAnimation.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/timers/Timers.h"

void SineMoveAnimation::Reflect(engine::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("startPos", startPos);
    v.Field("endPos", endPos);
    v.Field("ease", ease);
}

void SineMoveAnimation::Start() {
    updater = engine::Timers::EveryUpdate().Subscribe([this] { Apply(); }).AddTo(*this);
}

void SineMoveAnimation::Apply() {
    float x = engine::Time::time() * speed;
    float r = x - 2.0f * std::floor(x / 2.0f);  // x wrapped into [0, 2)
    // Both x = 2.5 (r = 0.5) and x = 3.5 (r = 1.5) give u = 0.5, once going out and once coming
    // back.
    float u = 1.0f - std::fabs(r - 1.0f);       // 0 -> 1 -> 0
    float e = engine::Mathf::Clamp01(ease.Evaluate(u));
    transform().SetLocalPosition(startPos + (endPos - startPos) * e);
}
