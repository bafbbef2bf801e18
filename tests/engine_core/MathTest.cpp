/*
 * Checks the math types, the random generator and the curve on their own, with no world or frames.
 * Expected values are worked out by hand or by a second route, such as a product of two single
 * rotations or an inverse applied to its own matrix. Most of the cases sit at edges: vectors too
 * short to have a direction, angles that wrap, halves in rounding, empty ranges, and times outside
 * a curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The cut-off for a usable length includes 0.00001 itself: at that length the result is zero, at
// twice that it is a proper unit vector.
TEST(MathTest, NormalisingATinyVectorGivesZero) {
    EXPECT_EQ(Vector3(0.00001f, 0, 0).normalized(), Vector3::zero());
    EXPECT_EQ(Vector3(0, 0.000009f, 0).normalized(), Vector3::zero());
    ExpectNear(Vector3(0.00002f, 0, 0).normalized(), Vector3(1, 0, 0));
    EXPECT_EQ(Vector2(0.00001f, 0).normalized(), Vector2::zero());
}

TEST(MathTest, EulerAppliesRollThenPitchThenYaw) {
    // Yaw 90 turns forward into right; pitch 90 turns forward into down.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    // Roll first: with z = 90 then yaw 90, up goes to left, then is yawed to forward.
    Quaternion q = Quaternion::Euler(0, 90, 90);
    // In a product the right factor acts first, so this is the roll followed by the yaw.
    Quaternion manual = Quaternion::AngleAxis(90, Vector3::up()) * Quaternion::AngleAxis(90, Vector3::forward());
    ExpectNear(q * Vector3::up(), manual * Vector3::up());
}

TEST(MathTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {45, 180, 90}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // Many sets of angles describe the same rotation, so the angles returned may differ from
        // those put in. The test rebuilds a rotation from them and compares the two rotations.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f) << ToString(e);
    }
}

TEST(MathTest, LookRotationFacesTheDirection) {
    Vector3 d = Vector3(1, 0.5f, -2).normalized();
    ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d);
    // A zero vector has no direction to face, and the answer is no rotation at all.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(MathTest, SmoothDampFollowsTheFormulaAndNeverPassesTheTarget) {
    float v = 0;
    float x = Mathf::SmoothDamp(0, 10, v, 0.5f, 0.02f);
    // omega = 4, x = 0.08
    float omega = 4.0f, xx = omega * 0.02f;
    float k = 1.0f / (1.0f + xx + 0.48f * xx * xx + 0.235f * xx * xx * xx);
    float change = -10.0f, temp = (0 + omega * change) * 0.02f;
    EXPECT_FLOAT_EQ(x, 10.0f + (change + temp) * k);
    EXPECT_FLOAT_EQ(v, (0 - omega * temp) * k);

    // The starting speed is chosen to overshoot. By the formula above the first step reaches about
    // 0.73 and the second would land near 1.09, so only a stop at the target keeps cur at 1 or
    // below.
    float cur = 0, vel = 50;
    for (int i = 0; i < 200; ++i) {
        cur = Mathf::SmoothDamp(cur, 1, vel, 0.1f, 0.02f);
        EXPECT_LE(cur, 1.0f);
    }
    EXPECT_FLOAT_EQ(cur, 1.0f);
}

TEST(MathTest, SmoothDampAngleGoesTheShortWay) {
    float v = 0;
    float a = Mathf::SmoothDampAngle(350, 10, v, 0.1f, 0.02f);
    // The result is not wrapped back into 0 to 360: the target is taken as 350 + 20 = 370, and the
    // angle climbs towards that.
    EXPECT_GT(a, 350.0f) << "from 350 towards 10 goes up through 360";
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
}

TEST(MathTest, MatrixInverseAndPoints) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{0.5f, -1, 2};
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
}

// Halves go to the even neighbour, unlike std::round, which would turn 2.5 into 3 and -2.5 into
// -3.
TEST(MathTest, RoundingIsHalfToEven) {
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
}

TEST(MathTest, LayerMaskMasksTheShift) {
    LayerMask m = (1 << 0) | (1 << 4);
    EXPECT_TRUE(m.Contains(4));
    EXPECT_FALSE(m.Contains(5));
    // Shifting a 32-bit value by 36 is undefined in C++, so the layer number has to be cut to its
    // low five bits first.
    EXPECT_TRUE(m.Contains(36)) << "36 & 31 == 4";
}

TEST(RandomTest, IntegerFormExcludesMaxFloatFormIncludesBoth) {
    RandomGenerator r(7);
    bool sawMin = false, sawMaxMinusOne = false;
    // With three possible values, 2000 draws make missing 3 or 5 practically impossible, and the
    // fixed seed makes each run draw the same numbers.
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawMin |= v == 3;
        sawMaxMinusOne |= v == 5;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty range gives its lower bound back, although the upper bound is otherwise excluded.
    EXPECT_EQ(r.Range(5, 5), 5);
    for (int i = 0; i < 100; ++i) EXPECT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
}

TEST(RandomTest, SameSeedSameSequence) {
    RandomGenerator a(42), b(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
}

// A stream depends on the root seed and its number only, not on what was drawn before it.
TEST(RandomTest, StreamsRestartFromTheRootWhateverWasDrawn) {
    // Draws 20 numbers and so moves the generator on; to compare a stream again it must be
    // restarted with InitStream.
    auto first = [](RandomGenerator& r) {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(r.Range(0, 1000000));
        return v;
    };
    RandomGenerator a(42), b(42), other(43);
    // Puts a far ahead of b, so equal draws below can only come from InitStream going back to the
    // root seed.
    for (int i = 0; i < 777; ++i) a.NextU32();
    a.InitStream(3);
    b.InitStream(3);
    EXPECT_EQ(first(a), first(b));
    EXPECT_EQ(a.rootSeed(), 42u);
    b.InitStream(4);
    // a has already drawn 20 numbers from stream 3, so the stream is restarted before it is
    // compared with another stream, another seed and the plain sequence.
    a.InitStream(3);
    other.InitStream(3);
    const std::vector<int> three = first(a);
    EXPECT_NE(three, first(b));
    EXPECT_NE(three, first(other));
    RandomGenerator plain(42);
    EXPECT_NE(three, first(plain)) << "a stream is not the root sequence itself";
}

TEST(CurveTest, EvaluatesLinearAndClamps) {
    // A line from value 0 at time 0 to value 10 at time 2, so time 1 gives 5. Outside those times
    // the nearest end value holds, and a curve without keys gives 0.
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(5), 10);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

}  // namespace
