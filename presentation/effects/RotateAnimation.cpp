#include "presentation/effects/RotateAnimation.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/timers/Timers.h"

void RotateAnimation::Reflect(engine::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("offset", offset);
    v.Field("from", from);
    v.Field("to", to);
    v.Field("ease", ease);
}

void RotateAnimation::OnEnable() {
    // Tied to this behaviour, so it ends on disable and a new one starts on every enable.
    updater = engine::Timers::EveryUpdate().Subscribe([this] { Apply(); }).AddTo(*this);
}

void RotateAnimation::Apply() {
    float t = (engine::Time::time() + offset) * speed;
    t = t - std::floor(t);
    float e = engine::Mathf::Clamp01(ease.Evaluate(t));
    transform().SetLocalEulerAngles(from + (to - from) * e);
}
