/*
 * Compares the easing functions with closed forms worked out separately in double precision. One
 * table pairs each ease with its formula, and two tests walk that table: one samples the whole
 * range, the other checks both ends. An ease without a row in the table is therefore not covered
 * by either. The remaining tests deal with the adjustable overshoot, the default ease, curves used
 * as eases and the names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Curve.h"
#include "engine/tween/Ease.h"

using engine::Ease;
namespace Eases = engine::Eases;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Four parabolas, each n1 times the squared distance from a centre, plus a floor. The branches
// must stay in rising order, as each tests only its upper bound. For x = 0.5 the second applies
// (0.364 to 0.727): 7.5625 * (0.5 - 0.5455)^2 + 0.75 = 0.765625.
double OutBounceRef(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
    if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
    return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

// The closed forms, written the other common way round (powers of the mirrored progress).
struct EaseCase {
    Ease ease;
    std::function<double(double)> f;
};
// c3 is c1 + 1 so that the back formula ends on 1: c3 - c1 = 1. c4 and c5 turn the scaled progress
// into sine angles: with 10x a swing takes 3 units, or 0.3 of the progress, and with 20x it takes
// 4.5 units, or 0.225.
const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
const EaseCase kCases[] = {
    {Ease::Linear, [](double x) { return x; }},
    {Ease::InSine, [](double x) { return 1 - std::cos(x * kPi / 2); }},
    {Ease::OutSine, [](double x) { return std::sin(x * kPi / 2); }},
    {Ease::InOutSine, [](double x) { return -(std::cos(kPi * x) - 1) / 2; }},
    {Ease::InQuad, [](double x) { return x * x; }},
    {Ease::OutQuad, [](double x) { return 1 - (1 - x) * (1 - x); }},
    {Ease::InOutQuad, [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }},
    {Ease::InCubic, [](double x) { return x * x * x; }},
    {Ease::OutCubic, [](double x) { return 1 - std::pow(1 - x, 3); }},
    {Ease::InOutCubic, [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
    {Ease::InQuart, [](double x) { return std::pow(x, 4); }},
    {Ease::OutQuart, [](double x) { return 1 - std::pow(1 - x, 4); }},
    {Ease::InOutQuart,
     [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2; }},
    {Ease::InQuint, [](double x) { return std::pow(x, 5); }},
    {Ease::OutQuint, [](double x) { return 1 - std::pow(1 - x, 5); }},
    {Ease::InOutQuint,
     [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2; }},
    {Ease::InExpo, [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }},
    {Ease::OutExpo, [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); }},
    {Ease::InOutExpo,
     [](double x) {
         // The powers of two do not reach the ends by themselves: at x = 0 the formula would give
         // 2^-10 / 2, about 0.0005, instead of 0.
         if (x == 0 || x == 1) return x;
         return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
     }},
    {Ease::InCirc, [](double x) { return 1 - std::sqrt(1 - x * x); }},
    {Ease::OutCirc, [](double x) { return std::sqrt(1 - (x - 1) * (x - 1)); }},
    {Ease::InOutCirc,
     [](double x) {
         return x < 0.5 ? (1 - std::sqrt(1 - 4 * x * x)) / 2
                        : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
     }},
    {Ease::InElastic,
     [](double x) {
         return x == 0 || x == 1 ? x : -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
     }},
    {Ease::OutElastic,
     [](double x) {
         return x == 0 || x == 1 ? x : std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1;
     }},
    {Ease::InOutElastic,
     [](double x) {
         if (x == 0 || x == 1) return x;
         // The halves meet at 0.5: there the angle is -1.125 * c5, a quarter turn back with sine
         // -1, so the second branch gives -1/2 + 1.
         return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                        : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
     }},
    {Ease::InBack, [](double x) { return c3 * x * x * x - c1 * x * x; }},
    {Ease::OutBack, [](double x) { return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2); }},
    {Ease::InOutBack,
     [](double x) {
         return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                        : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
     }},
    {Ease::InBounce, [](double x) { return 1 - OutBounceRef(1 - x); }},
    {Ease::OutBounce, [](double x) { return OutBounceRef(x); }},
    {Ease::InOutBounce,
     [](double x) {
         // Each half is a full bounce at double speed and half height, the first one mirrored.
         return x < 0.5 ? (1 - OutBounceRef(1 - 2 * x)) / 2 : (1 + OutBounceRef(2 * x - 1)) / 2;
     }},
};
}  // namespace

TEST(Ease, EachEaseMatchesItsClosedForm) {
    // 0.5 is included because the two-piece formulas change branch there. The tolerance below
    // leaves room for float against double arithmetic.
    const double points[] = {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0};
    for (const EaseCase& c : kCases)
        for (double x : points)
            EXPECT_NEAR(Eases::Evaluate(c.ease, static_cast<float>(x)), c.f(x), 2e-5)
                << Eases::Name(c.ease) << " at " << x;
}

TEST(Ease, EndsAreExactForEveryEase) {
    for (const EaseCase& c : kCases) {
        // A float comparison against 0 allows next to nothing, so a leftover such as 2^-10 from an
        // exponential ease would fail.
        EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, 0.0f), 0.0f) << Eases::Name(c.ease);
        EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, 1.0f), 1.0f) << Eases::Name(c.ease);
    }
}

TEST(Ease, BackOvershootIsAdjustable) {
    // Out-back with overshoot 5 (a big pop) against its closed form.
    const double s = 5.0;
    // At x = 0.5 the formula gives 1 - 6 * 0.125 + 5 * 0.25 = 1.5, half the distance beyond the
    // end.
    for (double x : {0.2, 0.5, 0.8}) {
        double expected = 1 + (s + 1) * std::pow(x - 1, 3) + s * std::pow(x - 1, 2);
        EXPECT_NEAR(Eases::Evaluate(Ease::OutBack, static_cast<float>(x), 5.0f), expected, 1e-5);
    }
    // By the closed form this is about 1.416 against 1.099 for the overshoot of 1.70158.
    EXPECT_GT(Eases::Evaluate(Ease::OutBack, 0.6f, 5.0f), Eases::Evaluate(Ease::OutBack, 0.6f));
}

TEST(Ease, DefaultIsOutQuadAndCurveEvaluatesTheCurve) {
    EXPECT_EQ(Eases::kDefault, Ease::OutQuad);
    // The curve ends on 2, not 1, which shows that its output is used as it is and not normalised.
    auto curve = engine::AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(Eases::Evaluate(curve, 0.25f), 0.5f);
    EXPECT_EQ(Eases::Name(Ease::InOutBounce), "InOutBounce");
}
