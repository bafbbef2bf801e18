/*
 * Turns a tween's linear progress, normally 0 to 1, into eased progress by a closed formula per
 * ease. EvaluateEase picks the formula by its enum argument; the bounce cases share OutBounce, and
 * two of the elastic ones share ElasticCore. The functions keep no state and do not clamp t, so
 * the caller must pass it in range. Back and elastic eases leave the 0 to 1 range on the way, and
 * only the back eases read the overshoot s.
 */
#pragma once
// Internal to the tween layer: the ease formulas, inline so that the per-frame loop over float
// tweens evaluates them without a call. Eases::Evaluate is the same code.

#include <cmath>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine::detail::ease {

constexpr float kPi = Mathf::PI;
constexpr float kHalfPi = Mathf::PI * 0.5f;

// Four parabolas of equal steepness (7.5625 is 2.75 squared) that meet at height 1. The later ones
// bottom out at 0.75, 0.9375 and 0.984375, which makes the rebounds smaller each time.
inline float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Amplitude 1: the period sets the wobble; s is where the sine crosses zero at t = 1.
inline float ElasticCore(float t, float period) {
    // The quarter-period shift makes the sine -1 at t = 0. Callers pass their time minus 1 and
    // negate, so the curve arrives at 1.
    float s = period / 4.0f;
    return std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period);
}
// Always inlined: with a constant ease (the lane's per-ease loops) the switch folds away.
[[gnu::always_inline]] inline float EvaluateEase(Ease ease, float t, float s) {
    switch (ease) {
        // Curve gets no shaping here: the progress comes back as it went in.
        case Ease::Linear:
        case Ease::Curve:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            // Doubling t gives each half its own 0 to 1 run. t = 0.25 yields 0.125 and t = 0.75
            // yields 0.875, mirror images around the middle.
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t;
            t -= 1.0f;
            return -0.5f * (t * (t - 2.0f) - 1.0f);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1.0f;
            return t * t * t + 1.0f;
        case Ease::InOutCubic:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t + 2.0f);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1.0f;
            // An even power loses the sign of t - 1, so the result is negated: t = 0.5 gives
            // -(0.0625 - 1) = 0.9375.
            return -(t * t * t * t - 1.0f);
        case Ease::InOutQuart:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t;
            t -= 2.0f;
            return -0.5f * (t * t * t * t - 2.0f);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1.0f;
            return t * t * t * t * t + 1.0f;
        case Ease::InOutQuint:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t * t * t + 2.0f);
        case Ease::InExpo:
            // The power is still about 0.001 at t = 0, so the end is returned exactly to avoid a
            // small jump.
            return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
        case Ease::InCirc:
            // t above 1 would put a negative number under the root and give NaN.
            return -(std::sqrt(1.0f - t * t) - 1.0f);
        case Ease::OutCirc:
            t -= 1.0f;
            return std::sqrt(1.0f - t * t);
        case Ease::InOutCirc:
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
            t -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
        case Ease::InElastic:
            // The formula misses 0 slightly at the start, hence the exact ends.
            if (t == 0.0f || t == 1.0f) return t;
            return -ElasticCore(t - 1.0f, 0.3f);
        case Ease::OutElastic:
            if (t == 0.0f || t == 1.0f) return t;
            return std::pow(2.0f, -10.0f * t) * std::sin((t - 0.075f) * (2.0f * kPi) / 0.3f) + 1.0f;
        case Ease::InOutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            const float p = 0.3f * 1.5f;
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * ElasticCore(t - 1.0f, p);
            float u = t - 1.0f;
            return std::pow(2.0f, -10.0f * u) * std::sin((u - p / 4.0f) * (2.0f * kPi) / p) * 0.5f + 1.0f;
        }
        case Ease::InBack:
            // Below zero while t < s / (s + 1): with s = 1, t = 0.25 gives -0.03125. With s = 0 it
            // is InCubic.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack:
            t -= 1.0f;
            return t * t * ((s + 1.0f) * t + s) + 1.0f;
        case Ease::InOutBack: {
            float k = s * 1.525f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * (t * t * ((k + 1.0f) * t - k));
            t -= 2.0f;
            return 0.5f * (t * t * ((k + 1.0f) * t + k) + 2.0f);
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Both halves give 0.5 at the middle, so the curve has no step there.
            if (t < 0.5f) return (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f;
            return OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
    }
    return t;
}

}  // namespace engine::detail::ease
