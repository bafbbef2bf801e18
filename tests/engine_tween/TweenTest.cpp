/*
 * Runs tweens in a stepped test world and checks the values they write, their callbacks and what
 * becomes of their handles. A typical test makes a tween, configures it through the chained
 * handle, runs frames of 1/60 second and compares the result with a value worked out by hand.
 * Sequences, loops and paths follow the same pattern, and the last part runs pairs of equal tweens
 * through two update paths and expects identical floats. Getters, setters and callbacks capture
 * test variables by reference, so these must live as long as frames are run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/tween/Motion.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

class TweenTest : public test::WorldTest {
protected:
    float value = 0;
    std::vector<std::string> events;
    // Tweens the fixture's value to end, starting from what it holds when the tween starts. All
    // tweens made this way write the same float, so tests that need several at once bring their
    // own variables.
    TweenHandle Value(float end, float duration) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    Transform& MakeTransform(Vector3 pos = {}) {
        Transform& t = Make()->transform();
        t.SetPosition(pos);
        return t;
    }
};

// Compares each axis on its own. A tolerance of 0 asks for equal components.
void ExpectVec(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(TweenTest, FloatTweenRunsOnTheDefaultEaseAndLandsExactly) {
    auto h = Value(10, 1.0f);
    Frames(30);  // half way: out-quad gives 0.75
    EXPECT_NEAR(value, 7.5f, 1e-3f);
    EXPECT_TRUE(h.IsActive());
    EXPECT_NEAR(h.ElapsedPercentage(), 0.5f, 1e-3f);
    Frames(30);
    // Compared exactly, because the last update has to write the end value and not a rounded
    // interpolation.
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(h.IsActive());
    h.Kill();  // inert handle: harmless
    h.Kill(true);
}

TEST_F(TweenTest, LinearAndCurveEases) {
    Value(10, 1.0f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    float other = 0;
    Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
        .SetEase(AnimationCurve::Linear(0, 0, 1, 2));  // the curve value scales the progress
    // At 0.25 s the curve returns 0.5, so the tween from 0 to 1 stands at 0.5, twice its linear
    // position.
    Frames(15);
    EXPECT_NEAR(other, 0.5f, 1e-3f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnFirstUpdate) {
    bool done = false;
    Value(3, 0.0f).OnComplete([&] { done = true; });
    // Making the tween writes nothing, even with no duration. The first write comes with an
    // update.
    EXPECT_EQ(value, 0.0f);
    Frames(1);
    EXPECT_EQ(value, 3.0f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
    auto h = Value(10, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    value = 4;  // changed before the delay ends: the tween continues from here
    // 29 frames are about 0.483 s, still inside the delay, so neither the value nor the progress
    // may move.
    Frames(29);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(h.ElapsedPercentage(), 0.0f);
    Frames(31);  // 0.5 s into the tween
    // Half way from 4 to 10 is 7. A start value read when the tween was made would have been 0 and
    // given 5.
    EXPECT_NEAR(value, 7.0f, 0.05f);
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZeroAndScaledOnesWait) {
    float scaled = 0;
    Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f);
    // SetUpdate(true) puts the tween on the unscaled clock, which goes on while the time scale is
    // 0.
    Value(1, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(31);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(scaled, 0.0f);
}

TEST_F(TweenTest, TimeScaleTweenFinishesInRealTime) {
    Time::SetTimeScale(0);
    // This tween writes the time scale itself. On the scaled clock it would wait at scale 0 for a
    // change that only it can make, so it needs SetUpdate(true).
    auto h = Tween::To([] { return Time::timeScale(); }, [](float s) { Time::SetTimeScale(s); }, 1.0f, 0.3f)
                 .SetEase(Ease::OutCirc)
                 .SetUpdate(true);
    Frames(18);  // 0.3 real seconds
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, KillCompleteAndCallbackOrder) {
    struct Case {
        const char* name;
        int action;  // 0 kill, 1 kill completing, 2 complete, 3 run out
        // A negative value marks a case where the tween must stay where the action found it. That
        // cannot clash with a real result, as the tween only runs from 0 to 10.
        float value;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"kill", 0, -1, {"kill"}},
        {"kill completing", 1, 10, {"update", "kill"}},
        {"complete", 2, 10, {"update", "complete", "kill"}},
        {"run out", 3, 10, {"update", "complete", "kill"}},
    };
    for (const Case& c : cases) {
        value = 0;
        events.clear();
        auto h = Value(10, 1.0f).SetEase(Ease::Linear);
        h.OnUpdate([&] { events.push_back("update"); })
            .OnComplete([&] { events.push_back("complete"); })
            .OnKill([&] { events.push_back("kill"); });
        Frames(30);
        float mid = value;
        // Drops the updates of the first 30 frames, so that what follows comes from the ending
        // alone.
        events.clear();
        if (c.action == 0) h.Kill();
        if (c.action == 1) h.Kill(true);
        if (c.action == 2) h.Complete();
        if (c.action == 3) Frames(30);
        EXPECT_EQ(value, c.value < 0 ? mid : c.value) << c.name;
        // Running out records an update for the frames before the end as well. Only the last three
        // events belong to the ending: update, complete, kill.
        if (c.action == 3) events.erase(events.begin(), events.end() - 3);
        EXPECT_EQ(events, c.tail) << c.name;
        EXPECT_FALSE(h.IsActive()) << c.name;
        Frames(5);
        EXPECT_EQ(value, c.value < 0 ? mid : c.value) << c.name << ": a killed tween never writes again";
    }
}

TEST_F(TweenTest, IdsAndKillById) {
    float a = 0, b = 0, c = 0;
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).SetId("Moving42");
    Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).SetId("Moving42");
    Tween::To([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f).SetId("Heal");
    auto n = Value(5, 1.0f).SetId(7);
    Frames(10);
    EXPECT_TRUE(Tween::IsTweening("Moving42"));
    // Kill by id returns how many tweens it ended, here both that share the id.
    EXPECT_EQ(Tween::Kill("Moving42"), 2);
    EXPECT_FALSE(Tween::IsTweening("Moving42"));
    EXPECT_EQ(Tween::Kill("Moving42"), 0);  // again: nothing left, harmless
    // With true the tween is completed as it is killed, so value lands on 5 although only 10 of
    // its 60 frames have run.
    EXPECT_EQ(Tween::Kill(7, true), 1);
    EXPECT_EQ(value, 5.0f);
    EXPECT_FALSE(n.IsActive());
    float aStop = a;
    // Long enough for c, whose id was not killed, to finish, while a must keep the value it had
    // when it was stopped.
    Frames(60);
    EXPECT_EQ(a, aStop);
    EXPECT_EQ(c, 1.0f);
}

TEST_F(TweenTest, DelayedCallOnUnscaledClockKilledByIdNeverRuns) {
    int calls = 0;
    Tween::DelayedCall(0.5f, [&] { ++calls; }).SetUpdate(true).SetId("Heal");
    // Adds 10 where the other call adds 1, so the total tells which of them ran.
    Tween::DelayedCall(0.5f, [&] { calls += 10; }).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(10);
    Tween::Kill("Heal");
    // 40 frames in all are about 0.667 s, past the 0.5 s at which both calls were due.
    Frames(30);
    EXPECT_EQ(calls, 10);
}

TEST_F(TweenTest, TargetDestroyedMidTweenStopsWithoutTouchingIt) {
    SceneObject* obj = Make();
    Transform& tr = obj->transform();
    int setterCalls = 0, callbacks = 0;
    auto move =
        Tween::Move(tr, {10, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    // To is given only a getter and a setter, so SetTarget is what ties this tween to the life of
    // the object.
    auto custom = Tween::To([&] { return value; }, [&](float v) { value = v, ++setterCalls; }, 1.0f, 1.0f)
                      .SetTarget(obj)
                      .OnKill([&] { ++callbacks; });
    Frames(10);
    world.Destroy(obj);  // at the end of this frame
    Frames(1);
    // Counted after the frame in which the object goes, since the setter may still run before the
    // destruction at its end.
    int seen = setterCalls;
    Frames(60);
    EXPECT_EQ(setterCalls, seen);
    // The end of a target is silent: neither OnComplete nor OnKill is called.
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(custom.IsActive());
    EXPECT_TRUE(log.errors().empty());
    move.Kill(true);  // harmless
}

TEST_F(TweenTest, TweensIgnoreActivation) {
    SceneObject* obj = Make();
    // An inactive object does not hold a tween back, unlike a timer tied to a behaviour, which
    // ends when its object is deactivated.
    obj->SetActive(false);
    Tween::Move(obj->transform(), {2, 0, 0}, 0.5f);
    Frames(31);
    EXPECT_EQ(obj->transform().position(), Vector3(2, 0, 0));
}

TEST_F(TweenTest, Loops) {
    struct Case {
        LoopType type;
        int loops;
        // The values expected after 1.5 s and after the last cycle. For the incremental row the
        // second cycle starts at 10, so it stands at 10 + 5 = 15 half way and ends at 20. A yoyo
        // ends at 0 after an even number of cycles and at 10 after an odd one.
        float at1_5, atEnd;
    };
    const Case cases[] = {
        {LoopType::Restart, 2, 5, 10},
        {LoopType::Yoyo, 2, 5, 0},
        {LoopType::Yoyo, 3, 5, 10},
        {LoopType::Incremental, 2, 15, 20},
    };
    for (const Case& c : cases) {
        value = 0;
        bool done = false;
        Value(10, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { done = true; });
        Frames(90);
        EXPECT_NEAR(value, c.at1_5, 0.01f) << static_cast<int>(c.type) << " x" << c.loops;
        // More than the remaining time: with two loops only 30 frames are left and 120 are run.
        // The value must then hold still at the end.
        Frames(60 * c.loops);
        EXPECT_EQ(value, c.atEnd) << static_cast<int>(c.type) << " x" << c.loops;
        EXPECT_TRUE(done);
    }
    value = 0;
    auto forever = Value(10, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
    // 630 frames are 10.5 s, so ten cycles are over and the eleventh is half way.
    Frames(630);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_NEAR(value, 5.0f, 0.02f);
    forever.Kill(true);  // completing an endless tween ends its current cycle
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, RelativeAndFrom) {
    value = 5;
    // Relative makes the end an offset from the start: 5 + 3 = 8.
    Value(3, 0.5f).SetRelative();
    Frames(31);
    EXPECT_EQ(value, 8.0f);

    Transform& t = MakeTransform({1, 1, 1});
    // From turns the tween round: the given point becomes the start, and the position held at the
    // call, (1, 1, 1), becomes the end.
    Tween::Move(t, {4, 1, 1}, 0.5f).From();
    EXPECT_EQ(t.position(), Vector3(4, 1, 1));  // jumps to the from value at once
    Frames(31);
    EXPECT_EQ(t.position(), Vector3(1, 1, 1));
    // A punch comes back to where it began, so it has no separate end to start from, and From
    // refuses it.
    EXPECT_THROW(Tween::PunchScale(t, {1, 1, 1}, 1.0f).From(), std::logic_error);
}

TEST_F(TweenTest, PunchScaleOscillatesAndReturnsExactlyToStart) {
    Transform& t = MakeTransform();
    t.SetLocalScale({1, 1, 1});
    Tween::PunchScale(t, {0.2f, 0.2f, 0.2f}, 0.5f, 6, 1.0f).SetEase(Ease::Linear);
    float lo = 1, hi = 1;
    // Stops one frame short of the 30 that make 0.5 s, so lo and hi are taken while the punch
    // still swings.
    for (int i = 0; i < 29; ++i) {
        Frames(1);
        lo = std::min(lo, t.localScale().x);
        hi = std::max(hi, t.localScale().x);
    }
    // The first crest reaches about 0.958 of the strength, or 1.19. With full elasticity the first
    // trough goes to about 0.825, so both limits leave room for frames that miss the exact peak.
    EXPECT_GT(hi, 1.1f);
    EXPECT_LT(lo, 0.9f);
    Frames(2);
    EXPECT_EQ(t.localScale(), Vector3(1, 1, 1));

    // Elasticity 0 never swings back past the start; killing mid-punch while completing snaps back.
    t.SetLocalScale({2, 2, 2});
    auto p = Tween::PunchScale(t, {1, 1, 0}, 1.0f, 4, 0.0f);
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        EXPECT_GE(t.localScale().x, 2.0f);
    }
    p.Kill(true);
    EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
}

TEST(TweenMotion, PunchAndJumpFormulas) {
    // A quarter of one swing, 1/24 of the progress, where the sine is 1 and only the decay 1 - t
    // is left.
    const float vib = 6, t = 1.0f / (4 * vib);  // first crest
    EXPECT_NEAR(Motion::Punch(t, vib, 1), (1 - t), 1e-5f);
    // Three quarters of a swing is the first trough. Elasticity scales only the part below the
    // start: -(1 - 0.125) * 0.5 = -0.4375.
    EXPECT_NEAR(Motion::Punch(3 * t, vib, 0.5f), -(1 - 3 * t) * 0.5f, 1e-5f);
    EXPECT_EQ(Motion::Punch(1, vib, 1), 0.0f);
    EXPECT_NEAR(Motion::JumpHeight(0.5f, 2, 1), 2.0f, 1e-6f);
    // Two jumps share the progress, so the first peaks at 0.25 and touches the ground again at
    // 0.5, where a single jump would be at its top.
    EXPECT_NEAR(Motion::JumpHeight(0.25f, 2, 2), 2.0f, 1e-6f);
    EXPECT_NEAR(Motion::JumpHeight(0.5f, 2, 2), 0.0f, 1e-6f);
}

TEST_F(TweenTest, JumpLandsOnTheTarget) {
    Transform& t = MakeTransform({0, 1, 0});
    bool landed = false;
    Tween::Jump(t, {3, 0, 4}, 2.0f, 1, 0.5f).OnComplete([&] { landed = true; });
    float top = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        top = std::max(top, t.position().y);
    }
    EXPECT_GT(top, 2.0f);  // the arc rises above both ends
    // One frame past the 30 that make 0.5 s, so rounding in the summed time cannot leave the
    // landing open.
    Frames(1);
    EXPECT_TRUE(landed);
    EXPECT_EQ(t.position(), Vector3(3, 0, 4));
}

TEST(CatmullRomPathTest, PassesThroughEveryPointAtConstantSpeed) {
    std::vector<Vector3> pts = {{0, 0, 0}, {1, 3.3f, 0.5f}, {0, 0.2f, 2}, {-2, 1, 1}};
    CatmullRomPath path;
    path.Build(pts, 10);
    // Progress is measured by distance, so a waypoint does not sit at an even share such as 1/3.
    // WaypointFraction gives the progress at which the path reaches it.
    for (size_t i = 0; i < pts.size(); ++i) ExpectVec(path.Evaluate(path.WaypointFraction(i)), pts[i], 1e-5f);
    ExpectVec(path.Evaluate(0), pts.front(), 0);
    ExpectVec(path.Evaluate(1), pts.back(), 0);
    // Equal shares of progress cover equal distances (along the sampled curve).
    float step = path.length() / 40;
    for (int i = 0; i < 40; ++i) {
        float d = Vector3::Distance(path.Evaluate(i / 40.0f), path.Evaluate((i + 1) / 40.0f));
        // A straight line between two points cannot be longer than the way along the path. The
        // factor only allows for float rounding.
        EXPECT_LE(d, step * 1.0001f);
        EXPECT_GT(d, step * 0.75f);  // chords across sample corners are a little short
    }
    // The middle of a symmetric three-point path is its highest point.
    CatmullRomPath arc;
    arc.Build({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, 10);
    EXPECT_NEAR(arc.WaypointFraction(1), 0.5f, 1e-5f);
}

TEST_F(TweenTest, LocalPathFlightThroughThreePoints) {
    Transform& t = MakeTransform();
    Vector3 a{0, 0.5f, 0}, b{0, 1, -1};
    // The apex lies 3.3 above the middle of a and b: (0, 0.75, -0.5) becomes (0, 4.05, -0.5).
    Vector3 mid = (a + b) * 0.5f + Vector3{0, 3.3f, 0};
    Tween::LocalPath(t, {a, mid, b}, 0.3f, 10).SetEase(Ease::Linear).SetId("Moving1");
    float closest = 1e9f;
    for (int i = 0; i < 18; ++i) {
        Frames(1);
        closest = std::min(closest, Vector3::Distance(t.localPosition(), mid));
    }
    EXPECT_LT(closest, 0.45f);  // within one frame's travel of the apex
    Frames(1);
    EXPECT_EQ(t.localPosition(), b);
}

TEST_F(TweenTest, RotateTurnsTheShortestWay) {
    Transform& t = MakeTransform();
    t.SetEulerAngles({0, 350, 0});
    Tween::Rotate(t, Vector3{0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    // From 350 to 10 degrees the short way is 20 degrees through 0, so half way is 0, which may
    // read as just under 360. The long way round would be at 180 here.
    float y = t.eulerAngles().y;
    EXPECT_TRUE(y < 1.0f || y > 359.0f) << y;
    Frames(31);
    EXPECT_NEAR(t.eulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(TweenTest, BadArgumentsThrowNamingTheCall) {
    Transform& t = MakeTransform();
    struct Case {
        // Matched as a part of the message, so a row needs to give only the call and the argument
        // that the message must name.
        const char* expect;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Tween::To: duration", [&] { Value(1, -1.0f); }},
        {"Tween::Move: duration", [&] { Tween::Move(t, {}, -0.5f); }},
        {"Tween::LocalPath: a path needs at least two points, got 1",
         [&] {
             Tween::LocalPath(t, {{1, 1, 1}}, 1.0f);
         }},
        {"Tween::LocalPath: path resolution",
         [&] {
             Tween::LocalPath(t, {{}, {1, 1, 1}}, 1.0f, 0);
         }},
        {"Tween::Jump: number of jumps", [&] { Tween::Jump(t, {}, 1, 0, 1.0f); }},
        {"Tween::PunchScale: elasticity", [&] { Tween::PunchScale(t, {}, 1.0f, 5, 2.0f); }},
        {"TweenHandle::SetDelay", [&] { Value(1, 1.0f).SetDelay(-1); }},
        {"TweenHandle::SetLoops", [&] { Value(1, 1.0f).SetLoops(-3); }},
        {"Tween::DelayedCall", [&] { Tween::DelayedCall(-1, [] {}); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.expect;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
    // A failed call leaves nothing behind that runs.
    Frames(70);
    // The rejected moves, paths and jumps were all aimed at t, which must still be at the origin
    // after more than their one second.
    EXPECT_EQ(t.position(), Vector3());
}

TEST_F(TweenTest, SequenceAppendJoinInsertTiming) {
    float a = 0, b = 0, c = 0, d = 0;
    // Capturing the reference parameter by reference binds the lambdas to the caller's variable,
    // so they stay valid after mk has returned.
    auto mk = [](float& v) {
        return Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    };
    int called = 0;
    bool done = false;
    auto s = Tween::Sequence();
    // The timeline is a from 0 to 1 s, b and c together from 1 to 2 s, and d from 0.5 to 1.5 s.
    // Join starts c along with b, and Insert places d without moving the end. The interval
    // stretches the end to 2.5 s, where the callback sits.
    s.Append(mk(a)).Append(mk(b)).Join(mk(c)).Insert(0.5f, mk(d)).AppendInterval(0.5f).AppendCallback([&] {
        ++called;
    });
    s.OnComplete([&] { done = true; });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    Frames(30);  // 0.5
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_NEAR(d, 0.0f, 1e-3f);
    Frames(60);  // 1.5
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.5f, 1e-3f);
    EXPECT_NEAR(c, 0.5f, 1e-3f);
    EXPECT_EQ(d, 1.0f);
    // 149 frames in all, one short of the 150 that reach the callback at 2.5 s.
    Frames(59);  // 2.483
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(called, 0);
    Frames(2);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, SequenceChainsMovesAndOwnsItsTweens) {
    Transform& t = MakeTransform();
    auto first = Tween::Move(t, {1, 0, 0}, 0.5f);
    auto s = Tween::Sequence();
    s.Append(first).Append(Tween::Move(t, {1, 1, 0}, 0.5f).SetEase(Ease::Linear));
    // Had this call ended the first move, the second would have started from x = 0 and stood at x
    // = 0.5 after 0.75 s, not at 1.
    first.Kill();  // nested tweens belong to the sequence
    Frames(45);    // 0.75 s: the second move started from the end of the first
    ExpectVec(t.position(), {1, 0.5f, 0}, 1e-3f);
    s.Kill();
    // Killing the sequence also ends the tweens inside it.
    EXPECT_FALSE(first.IsActive());
    Frames(30);
    ExpectVec(t.position(), {1, 0.5f, 0}, 1e-3f);
}

TEST_F(TweenTest, SequenceLoopsRewindAndCallbacksRepeat) {
    int calls = 0;
    auto s = Tween::Sequence();
    // One cycle lasts 0.5 s, or 30 frames, with the callback at its end, so three loops take 90
    // frames and call it three times.
    s.Append(Value(10, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++calls; });
    s.SetLoops(3);
    Frames(45);  // second cycle, half way
    // The second cycle has to rewind value from 10 to 0 first, or it would not be at 5 half way.
    EXPECT_NEAR(value, 5.0f, 0.05f);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceNestingErrors) {
    auto started = Value(1, 1.0f);
    Frames(1);
    auto s = Tween::Sequence();
    // Append refuses in turn a tween that has already started, the sequence itself, an empty
    // handle and an endless tween, which has no end for the next item to follow.
    EXPECT_THROW(s.Append(started), std::logic_error);
    EXPECT_THROW(s.Append(s), std::logic_error);
    EXPECT_THROW(s.Append(TweenHandle{}), std::logic_error);
    EXPECT_THROW(s.Append(Value(1, 1.0f).SetLoops(-1)), std::logic_error);
    auto child = Value(1, 1.0f);
    s.Append(child);
    auto other = Tween::Sequence();
    // A tween can belong to one sequence only, and child is already in s.
    EXPECT_THROW(other.Append(child), std::logic_error);
}

TEST_F(TweenTest, FailingCallbackIsLoggedAndOthersGoOn) {
    float other = 0;
    Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.2f);
    Value(1, 0.1f).SetId("boom").OnComplete([] { throw std::runtime_error("bad handler"); });
    int setterFailures = 0;
    // This setter throws on its first write. A tween that went on after that would raise the count
    // on further frames.
    Tween::To([] { return 0.0f; },
              [&](float) {
                  ++setterFailures;
                  throw std::runtime_error("gone");
              },
              1.0f, 1.0f);
    Frames(20);
    // The other tween reaches its end in spite of both failures, so an exception in one tween does
    // not cut the update short for the rest.
    EXPECT_EQ(other, 1.0f);
    EXPECT_EQ(setterFailures, 1);  // a failing setter ends its tween
    // The log line names the id, the kind of tween and the callback that failed, so the source can
    // be found from the text alone.
    EXPECT_TRUE(log.Contains("tween \"boom\" (value).OnComplete: bad handler"));
    EXPECT_TRUE(log.Contains("setter: gone"));
}

TEST_F(TweenTest, PauseAndPlay) {
    auto h = Value(10, 1.0f).SetEase(Ease::Linear);
    Frames(15);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    float v = value;
    Frames(30);
    EXPECT_EQ(value, v);
    h.Play();
    // With the 15 frames before the pause this makes 60 played frames. The 30 paused ones do not
    // count.
    Frames(45);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, PooledRecordsAreReusedAndStaleHandlesStayInert) {
    auto& m = world.GetSystem<TweenManager>();
    auto old = Value(1, 0.0f);
    Frames(2);
    for (int round = 0; round < 5; ++round) {
        // Each tween lasts 0.05 s, or three frames, so a round is over within the five frames run
        // after it and its records are free for the next.
        for (int i = 0; i < 100; ++i) Value(1, 0.05f);
        Frames(5);
    }
    // 101 is the first tween plus one round of 100. Without reuse five rounds would leave 501
    // records.
    EXPECT_LE(m.pooledCount(), 101);
    EXPECT_EQ(m.activeCount(), 0);
    auto fresh = Value(2, 1.0f);
    old.Kill();  // the old handle may share a record with the fresh tween: it must not touch it
    EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenTest, TweenMadeInACallbackStartsNextFrame) {
    int chained = 0;
    std::function<void()> again;
    // The callback captures the function object that holds it, which is why again is declared
    // before it is assigned.
    again = [&] {
        if (++chained < 3) Value(0, 0.0f).OnComplete(again);
    };
    Value(0, 0.0f).OnComplete(again);
    Frames(1);
    // If a tween made in a callback were updated in the same frame, all three zero-length tweens
    // would finish at once and chained would already be 3.
    EXPECT_EQ(chained, 1);
    Frames(2);
    EXPECT_EQ(chained, 3);
}

// ---- plain float tweens run in a batch of their own -----------------------------------------------
// A float tween with a getter and setter and no OnUpdate is updated with the others of its kind
// in one loop; one with an OnUpdate takes the general path. Twins of each kind must agree to the
// bit, frame by frame, whatever is done to them.

namespace {
// Two tweens with the same settings, each writing its own float. Their lambdas capture this, so a
// Twin must stay at one address while they run.
struct Twin {
    float batched = 0, general = 0;
    TweenHandle a, b;
    Twin(float end, float duration) {
        a = Tween::To([this] { return batched; }, [this](float v) { batched = v; }, end, duration);
        // The empty OnUpdate does no work. It only sends this tween down the general path.
        b = Tween::To([this] { return general; }, [this](float v) { general = v; }, end, duration)
                .OnUpdate([] {});
    }
    // Applies one change to both tweens, so that they differ in their update path and in nothing
    // else.
    template <class F>
    void Both(F&& f) {
        f(a);
        f(b);
    }
};
}  // namespace

TEST_F(TweenTest, BatchedFloatTweensMatchTheGeneralPathToTheBit) {
    const LoopType types[] = {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental};
    // Held by pointer because the vector moves its elements as it grows, while the tweens keep the
    // address of their Twin.
    std::vector<std::unique_ptr<Twin>> twins;
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e)
        for (LoopType type : types)
            for (int loops : {3, -1}) {
                // The remainders vary end, duration, delay and clock from ease to ease. For e = 7
                // they give an end of 4, a duration of 0.45 s, a delay of 0.05 s and the unscaled
                // clock.
                auto& t = twins.emplace_back(std::make_unique<Twin>(2.0f + float(e % 5), 0.3f + 0.05f * float(e % 4)));
                t->Both([&](TweenHandle& h) {
                    h.SetEase(static_cast<Ease>(e), 1.2f).SetLoops(loops, type).SetDelay(0.05f * float(e % 3));
                    if (e % 2) h.SetUpdate(true);
                });
            }
    // A scale other than 1 keeps the two clocks apart, so a tween put on the wrong one would show.
    Time::SetTimeScale(0.7f);
    // The longest finite case needs (3 * 0.45 + 0.1) / 0.7, about 2.07 s or 125 frames, so the
    // ends of the finite loops are compared too.
    for (int f = 0; f < 200; ++f) {
        Frames(1);
        for (size_t i = 0; i < twins.size(); ++i) {
            // Compares the floats exactly and stops at the first difference, since later frames
            // would only repeat it.
            ASSERT_EQ(twins[i]->batched, twins[i]->general) << "twin " << i << " frame " << f;
            ASSERT_EQ(twins[i]->a.IsActive(), twins[i]->b.IsActive()) << "twin " << i << " frame " << f;
            ASSERT_EQ(twins[i]->a.ElapsedPercentage(), twins[i]->b.ElapsedPercentage()) << "twin " << i;
        }
    }
}

TEST_F(TweenTest, ChangesToARunningBatchedTweenTakeEffectAsOnAnyOther) {
    struct Step {
        int frame;
        const char* what;
        std::function<void(TweenHandle&)> apply;
    };
    // Must be sorted by frame with no frame used twice, because a single index walks the list and
    // applies at most one step per frame.
    const Step steps[] = {
        {10, "ease", [](TweenHandle& h) { h.SetEase(Ease::InOutElastic); }},
        {20, "pause", [](TweenHandle& h) { h.Pause(); }},
        {30, "play", [](TweenHandle& h) { h.Play(); }},
        {40, "clock", [](TweenHandle& h) { h.SetUpdate(true); }},
        {50, "loops", [](TweenHandle& h) { h.SetLoops(3, LoopType::Yoyo); }},  // an odd count ends at the end
        {150, "kill snapping to the end", [](TweenHandle& h) { h.Kill(true); }},
    };
    Twin twin(5.0f, 1.0f);
    int kills = 0;
    twin.Both([&](TweenHandle& h) { h.OnKill([&] { ++kills; }); });
    size_t next = 0;
    for (int f = 0; f < 160; ++f) {
        // The step is applied before the frame runs, so the comparison below already sees its
        // effect.
        if (next < std::size(steps) && steps[next].frame == f) twin.Both(steps[next++].apply);
        Frames(1);
        ASSERT_EQ(twin.batched, twin.general) << "frame " << f << " after " << (next ? steps[next - 1].what : "start");
    }
    // By frame 150 the tweens have played 140 frames, ten having been paused, so they are in the
    // third of three cycles and still alive when the last step snaps them to 5.
    EXPECT_EQ(twin.batched, 5.0f);
    EXPECT_EQ(kills, 2);
}

TEST_F(TweenTest, BatchedSettersRunInCreationOrderAmongAllTweens) {
    // Three tweens write one value; the last made wins every frame, whichever path it takes.
    float shared = 0;
    std::vector<std::string> order;
    // The offset marks the writer: whichever setter ran last leaves its own 0, 100 or 200 in
    // shared.
    auto setter = [&](const char* name, float offset) {
        return [&, name, offset](float v) {
            shared = v + offset;
            order.push_back(name);
        };
    };
    Tween::To([&] { return shared; }, setter("first", 0), 1.0f, 1.0f);
    // The OnUpdate puts this tween on the general path between two batched ones, so the order
    // holds only if both paths are interleaved by age.
    Tween::To([&] { return shared; }, setter("second", 100), 1.0f, 1.0f).OnUpdate([] {});
    auto third = Tween::To([&] { return shared; }, setter("third", 200), 1.0f, 1.0f);
    Frames(3);
    order.clear();
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_GE(shared, 200.0f);
    // A callback of an earlier tween that kills a later one: the later one is not set that frame.
    Tween::Kill(0);
    order.clear();
    float unused = 0;
    Tween::To([&] { return unused; }, [&](float v) { unused = v; }, 1.0f, 1.0f)
                             .OnUpdate([&] { third.Kill(); });
    Frames(1);  // the killer starts: made after the others, it runs last this frame
    order.clear();
    Frames(1);
    // The third tween was killed in the frame before, so its setter no longer runs. The killer
    // writes to unused and leaves no entry here.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TweenTest, BatchedTweenEndsSilentlyWithItsTargetAndLogsAThrowingSetter) {
    auto* owner = Make("owner");
    float faded = 0;
    int calls = 0;
    Tween::To([&] { return faded; }, [&](float v) { faded = v, ++calls; }, 1.0f, 1.0f).SetTarget(owner);
    // Fails on the fifth write and not the first, so the throw comes from a tween that is already
    // running in the batch.
    int throwsAt = 5, setterCalls = 0;
    auto failing = Tween::To([] { return 0.0f; },
                             [&](float) {
                                 if (++setterCalls == throwsAt) throw std::runtime_error("setter broke");
                             },
                             1.0f, 1.0f);
    Frames(10);
    EXPECT_EQ(setterCalls, throwsAt);  // the throw ended it
    EXPECT_FALSE(failing.IsActive());
    EXPECT_TRUE(log.Contains("setter: setter broke"));
    const int before = calls;
    // The owner is gone before the next frame starts, so not one more call of the setter is
    // allowed.
    world.DestroyImmediate(owner);
    Frames(5);
    EXPECT_EQ(calls, before);
    // Only 15 of the 60 frames that either tween needs have run, so both were removed early: one
    // by its throw, the other with its target.
    EXPECT_EQ(world.GetSystem<TweenManager>().activeCount(), 0);
}
