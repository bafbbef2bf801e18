/*
 * Forwards easing by enum value to the shared kernels and easing by curve to the curve itself, and
 * turns enum values into printable names.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/tween/detail/EaseKernels.h"

namespace engine::Eases {
float Evaluate(Ease ease, float t, float s) {
    return detail::ease::EvaluateEase(ease, t, s);
}

float Evaluate(const AnimationCurve& curve, float t) {
    return curve.Evaluate(t);
}

std::string_view Name(Ease ease) {
    // Indexed by the enum's value, so the order must match the declaration of Ease exactly.
    static constexpr std::string_view names[] = {
        "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
        "InBounce",  "OutBounce",  "InOutBounce", "Curve"};
    auto i = static_cast<unsigned>(ease);
    // The unsigned cast turns a negative value into a huge one, so this single comparison covers
    // both ends.
    return i < std::size(names) ? names[i] : std::string_view("Unknown");
}

}  // namespace engine::Eases
