#pragma once
// Easing curves: the standard Penner family, mapping progress in [0, 1] to eased progress
// (0 -> 0, 1 -> 1; back and elastic eases overshoot in between).

#include <string_view>

namespace engine {

class AnimationCurve;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // Set by Tween::SetEase(const AnimationCurve&): the curve's value at the progress.
    Curve,
};

namespace Eases {
// The standard back overshoot.
inline constexpr float kDefaultOvershoot = 1.70158f;
// Tweens ease out-quad unless told otherwise.
inline constexpr Ease kDefault = Ease::OutQuad;

// Eased progress of t in [0, 1]. `overshoot` only affects the back eases. Ease::Curve has no
// curve here and evaluates as linear; tweens evaluate their own curve.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);
float Evaluate(const AnimationCurve& curve, float t);
// "OutQuad" and so on; "Unknown" for values outside the enumeration.
std::string_view Name(Ease ease);
}  // namespace Eases

}  // namespace engine
