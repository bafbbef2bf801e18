/*
 * Runs the motion effects in a simulated world and compares the poses they write with values
 * worked out from the game clock. Each effect is spawned with its fields already set, then time is
 * advanced and the transform or the sprite is read. Several tests also switch the effect off or
 * stop game time, because the effects differ in what happens afterwards: the rotation rejoins the
 * clock, while the sine move stays where it stopped.
 */
#include <cmath>

#include "EffectsFixture.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Curve.h"
#include "engine/render/SpriteRenderer.h"
#include "presentation/effects/ParticleSystemController.h"
#include "presentation/effects/RotateAnimation.h"
#include "presentation/effects/SimpleRotator.h"
#include "presentation/effects/SineMoveAnimation.h"
#include "presentation/effects/SpriteGlow.h"

using engine::Vector3;

namespace {

class MotionTest : public fxtest::EffectsTest {
protected:
    float Now() { return engine::Time::time(); }
};

float Frac(float x) {
    // Using floor keeps the result in 0 to 1 for negative input too: -0.25 gives 0.75.
    return x - std::floor(x);
}

float Yaw(const engine::Transform& t) {
    float y = t.localEulerAngles().y;
    // Maps angles above 180 to negative ones, so a small turn backwards reads as -10 and not 350,
    // and tolerances work around zero.
    return y > 180.0f ? y - 360.0f : y;
}

TEST_F(MotionTest, RotateAnimationFollowsTheClockAndResumesInPhase) {
    auto* r = Spawn<RotateAnimation>("Swing", [](RotateAnimation& a) {
        a.speed = 0.25f;  // one cycle in 4 s
        a.offset = 1.0f;
        a.from = {0, 0, 0};
        a.to = {0, 80, 0};
        a.ease = engine::AnimationCurve::Linear(0, 0, 1, 1);
    });
    // At clock 0.5 the phase is (0.5 + 1) * 0.25 = 0.375, which gives 30 degrees.
    auto expected = [&] { return 80.0f * Frac((Now() + 1.0f) * 0.25f); };
    Seconds(0.5f);
    EXPECT_NEAR(Yaw(r->transform()), expected(), 0.01f);

    r->SetEnabled(false);
    float frozen = Yaw(r->transform());
    Seconds(1.0f);
    EXPECT_NEAR(Yaw(r->transform()), frozen, 1e-4f);
    EXPECT_TRUE(r->updater.IsDisposed());

    r->SetEnabled(true);
    Frames(2);
    // In phase with the game clock, not continuing from where it stopped.
    EXPECT_NEAR(Yaw(r->transform()), expected(), 0.01f);
    // One second at this speed is a quarter cycle, or 20 degrees, so a rotation that went on from
    // the frozen angle would fail here.
    EXPECT_GT(std::fabs(Yaw(r->transform()) - frozen), 10.0f);

    // Past the end of a cycle it jumps back to `from`.
    for (int i = 0; i < 400 && Frac((Now() + 1.0f) * 0.25f) > 0.05f; ++i) Frames(1);
    ASSERT_LE(Frac((Now() + 1.0f) * 0.25f), 0.05f);
    EXPECT_LT(Yaw(r->transform()), 5.0f);
}

TEST_F(MotionTest, SineMoveSwingsThereAndBackAndStaysStoppedOnceDisabled) {
    auto* s = Spawn<SineMoveAnimation>("Float", [](SineMoveAnimation& a) {
        a.speed = 1.0f;
        a.startPos = {0, 0, 0};
        a.endPos = {0, 10, 0};
        a.ease = engine::AnimationCurve::Linear(0, 0, 1, 1);
    });
    auto expected = [&] {
        float x = Now();
        // Folds the clock into a two-second triangle: at 1.25 the result is 10 * (1 - 0.25) = 7.5,
        // on the way down.
        float r = x - 2.0f * std::floor(x / 2.0f);
        return 10.0f * (1.0f - std::fabs(r - 1.0f));
    };
    for (float wait : {0.5f, 0.5f, 0.25f, 0.5f}) {  // rising, top, falling, back at the bottom
        Seconds(wait);
        EXPECT_NEAR(s->transform().localPosition().y, expected(), 1e-3f) << "at " << Now();
    }
    EXPECT_NEAR(s->transform().localPosition().x, 0.0f, 1e-6f);

    s->SetEnabled(false);
    Vector3 stopped = s->transform().localPosition();
    s->SetEnabled(true);
    Seconds(1.3f);
    // Enabling it again does not restart the movement, so the position must be exactly the same
    // and needs no tolerance.
    EXPECT_EQ(s->transform().localPosition(), stopped);
}

TEST_F(MotionTest, SimpleRotatorSpinsAtItsRateOnGameTime) {
    auto* r = Spawn<Tandrix::Utility::SimpleRotator>("Spinner", [](Tandrix::Utility::SimpleRotator& s) {
        s.rotationSpeed = {0, 45, 0};
    });
    Seconds(1.0f);
    EXPECT_NEAR(Yaw(r->transform()), 45.0f, 0.05f);
    engine::Time::SetTimeScale(0);
    Seconds(1.0f);
    EXPECT_NEAR(Yaw(r->transform()), 45.0f, 0.05f);
}

TEST_F(MotionTest, SpriteGlowSweepsEveryFourPointTwoSeconds) {
    engine::SceneObject* glow = Make("Glint");
    engine::SceneObject* a = Make("Start");
    engine::SceneObject* b = Make("End");
    a->transform().SetPosition({-5, 1, 0});
    b->transform().SetPosition({5, 1, 0});
    // Placed far from the path, so that an x of -5 can only come from the effect being enabled.
    glow->transform().SetPosition({100, 100, 100});
    auto* g = Spawn<SpriteGlow>("Glow", [&](SpriteGlow& s) {
        s.Glow = glow;
        s.StartPos = &a->transform();
        s.FinPos = &b->transform();
    });
    auto x = [&] { return glow->transform().position().x; };
    EXPECT_FLOAT_EQ(x(), -5.0f);  // placed at the start when enabled
    Seconds(1.1f);
    EXPECT_NEAR(x(), 0.0f, 0.1f);  // linear: halfway at half time
    Seconds(1.2f);
    EXPECT_FLOAT_EQ(x(), 5.0f);
    Seconds(1.8f);  // 4.1 s: still waiting at the end
    EXPECT_FLOAT_EQ(x(), 5.0f);
    Seconds(0.2f);  // 4.3 s: the next sweep began at 4.2 s
    // A tenth of a second into a sweep of about 2.2 seconds, x is near -5 + 10 * 0.1 / 2.2 = -4.5.
    EXPECT_LT(x(), -4.0f);

    // Disabled, it stops sweeping and does not restart by itself.
    g->SetEnabled(false);
    float at = x();
    // Longer than the 4.2 second period, so a repeat that was still pending would show.
    Seconds(5.0f);
    EXPECT_FLOAT_EQ(x(), at);
    EXPECT_FALSE(g->IsInvoking("MoveStart"));
}

TEST_F(MotionTest, ParticleControllerRevealsTheSpriteAfterItsDelay) {
    engine::SpriteRenderer* sprite = nullptr;
    auto* p = Spawn<ParticleSystemController>("Burst", [&](ParticleSystemController& c) {
        c.sceneObject().AddComponent<engine::ParticleSystem>();
        sprite = Make("Badge")->AddComponent<engine::SpriteRenderer>();
        sprite->SetEnabled(false);
        c.spriteRenderer = sprite;
    });
    // The setup never assigns this field; the controller finds the particle system on its own
    // object, which is why that component is added before waking.
    EXPECT_NE(p->particleSystem.get(), nullptr);
    Seconds(1.7f);
    EXPECT_FALSE(sprite->enabled());
    Seconds(0.1f);
    EXPECT_TRUE(sprite->enabled());
}

}  // namespace
