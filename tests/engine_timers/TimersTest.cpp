/*
 * Steps a test world frame by frame and checks which ticks of a timer stream reach a callback, and
 * when the stream stops. A test subscribes a callback, runs frames of 1/60 second, then compares
 * the recorded tick numbers and the state of the subscription. Streams are ended here by
 * completion, disposal, the loss or disabling of their owner, a closed group or a throwing
 * callback. The recorder writes to a vector shared through the fixture, so tests that use it twice
 * must allow for earlier ticks.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/timers/TimerSystem.h"
#include "engine/timers/Timers.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {
struct Probe : Behaviour {};

class TimersTest : public test::WorldTest {
protected:
    std::vector<int64_t> ticks;
    // The callback stores the number passed to it, so a test can check both how many ticks came
    // and that they count up from 0.
    auto Record() {
        return [this](int64_t n) { ticks.push_back(n); };
    }
};
}  // namespace

TEST_F(TimersTest, TimerFiresOnceThenEnds) {
    bool completed = false;
    auto sub = Timers::Timer(1.0f).Subscribe(Record(), [&] { completed = true; });
    // 59 frames come to about 0.983 s, just short of the due time, so the tick has to fall on
    // frame 60.
    Frames(59);
    EXPECT_TRUE(ticks.empty());
    Frames(1);
    EXPECT_EQ(ticks, std::vector<int64_t>{0});
    EXPECT_TRUE(completed);
    EXPECT_TRUE(sub.IsDisposed());
    Frames(120);
    EXPECT_EQ(ticks.size(), 1u);
    sub.Dispose();  // after it ended: harmless
}

TEST_F(TimersTest, IntervalTicksEveryPeriodAndCatchesUp) {
    auto sub = Timers::Interval(0.5f).Subscribe(Record());
    Frames(29);
    EXPECT_TRUE(ticks.empty());  // the first tick is one period after the call
    // 29 + 61 frames make 1.5 s, which is three periods of 0.5 s and so ticks 0, 1 and 2.
    Frames(61);
    EXPECT_EQ(ticks, (std::vector<int64_t>{0, 1, 2}));
    sub.Dispose();
    sub.Dispose();
    Frames(60);
    EXPECT_EQ(ticks.size(), 3u);

    ticks.clear();
    Timers::Interval(0.1f).Subscribe(Record());
    // The missed periods are delivered as separate ticks, not merged into one.
    world.Step(0.3f);  // one long frame covers three periods
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimersTest, EveryUpdateStartsNextFrameAndIgnoresTimeScale) {
    // Scaled time stands still at 0, so any tick shows that the stream follows frames and not the
    // scaled clock.
    Time::SetTimeScale(0);
    Timers::EveryUpdate().Subscribe(Record());
    EXPECT_TRUE(ticks.empty());
    Frames(3);
    EXPECT_EQ(ticks, (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(TimersTest, ScaledWaitsAtTimeScaleZeroUnscaledDoesNot) {
    int scaled = 0, unscaled = 0;
    Timers::Timer(0.5f).Subscribe([&] { ++scaled; });
    Timers::Timer(0.5f, TimerClock::Unscaled).Subscribe([&] { ++unscaled; });
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    Time::SetTimeScale(1);
    // The scaled timer made no progress at scale 0 and still has its 0.5 s, or 30 frames, to wait.
    // The 31st frame absorbs rounding in the summed time.
    Frames(31);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TimersTest, TiedToObjectDisposedWhenItIsDestroyed) {
    SceneObject* a = Make("a");
    SceneObject* b = Make("b");
    auto subA = Timers::EveryUpdate().Subscribe(Record()).AddTo(*a);
    auto subB = Timers::Timer(0.5f).Subscribe([&] { ticks.push_back(100); }).AddTo(*b);
    Frames(2);
    // Takes effect at once, so subA is checked without running a frame in between.
    world.DestroyImmediate(a);
    EXPECT_TRUE(subA.IsDisposed());
    world.Destroy(b);  // deferred to the end of the frame
    // The timer on b was due at frame 30. A 100 among the ticks would mean that it had outlived
    // its object.
    Frames(60);
    EXPECT_TRUE(subB.IsDisposed());
    EXPECT_EQ(ticks, (std::vector<int64_t>{0, 1}));
}

TEST_F(TimersTest, TiedToBehaviourEndsWhenDisabledAndStaysEnded) {
    SceneObject* o = Make();
    Probe* p = o->AddComponent<Probe>();
    auto sub = Timers::EveryUpdate().Subscribe(Record()).AddTo(*p);
    Frames(2);
    // Off and on again within one frame still ends the stream.
    p->SetEnabled(false);
    p->SetEnabled(true);
    Frames(3);
    EXPECT_TRUE(sub.IsDisposed());
    EXPECT_EQ(ticks.size(), 2u);

    // Deactivating the object disables the behaviour too.
    auto timer = Timers::Timer(0.2f).Subscribe([&] { ticks.push_back(99); }).AddTo(*p);
    o->SetActive(false);
    o->SetActive(true);
    // The timer needs 12 frames for its 0.2 s, so 30 frames would show a 99 if it were still
    // running.
    Frames(30);
    EXPECT_TRUE(timer.IsDisposed());
    EXPECT_EQ(ticks.size(), 2u);

    // Tying to a disabled behaviour ends the stream at once.
    p->SetEnabled(false);
    // No frame runs before the check, so AddTo itself has to end the stream.
    auto late = Timers::EveryUpdate().Subscribe(Record()).AddTo(*p);
    EXPECT_TRUE(late.IsDisposed());
}

TEST_F(TimersTest, ScopedAndCompositeDispose) {
    int n = 0;
    {
        ScopedSubscription scoped = Timers::EveryUpdate().Subscribe([&] { ++n; });
        Frames(2);
    }
    Frames(2);
    EXPECT_EQ(n, 2);

    CompositeDisposable group;
    Timers::EveryUpdate().Subscribe([&] { ++n; }).AddTo(group);
    Timers::Interval(0.05f).Subscribe([&] { ++n; }).AddTo(group);
    group.Dispose();
    auto after = Timers::EveryUpdate().Subscribe([&] { ++n; });
    after.AddTo(group);  // added after the group closed: disposed at once
    EXPECT_TRUE(after.IsDisposed());
    // Ten frames are about 0.167 s, enough for three periods of the 0.05 s interval, so n staying
    // at 2 shows that the whole group stopped.
    Frames(10);
    EXPECT_EQ(n, 2);
    // A default-made subscription belongs to no stream and counts as disposed from the start.
    Subscription none;
    none.Dispose();
    EXPECT_TRUE(none.IsDisposed());
}

TEST_F(TimersTest, ThrowingTickIsLoggedAndEndsOnlyItsStream) {
    SceneObject* o = Make("Spinner");
    auto bad = Timers::EveryUpdate().Subscribe([] { throw std::runtime_error("broken tick"); }).AddTo(*o);
    auto good = Timers::EveryUpdate().Subscribe(Record());
    // The throwing stream would log three times in three frames if its first failure did not end
    // it.
    Frames(3);
    EXPECT_TRUE(bad.IsDisposed());
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(log.Count("broken tick"), 1);
    EXPECT_TRUE(log.Contains("Spinner"));
    good.Dispose();
}

TEST_F(TimersTest, SubscribingFromATickStartsNextFrame) {
    int made = 0;
    // Each tick subscribes the next timer. If a new zero-second timer could fire in the frame that
    // made it, made would run up to the cap of 100 in one frame instead of rising by one.
    std::function<void()> spawn = [&] {
        if (++made < 100) Timers::Timer(0).Subscribe(spawn);
    };
    Timers::Timer(0).Subscribe(spawn);
    Frames(1);
    EXPECT_EQ(made, 1);
    Frames(4);
    EXPECT_EQ(made, 5);
}

TEST_F(TimersTest, PooledRecordsAndStaleHandles) {
    auto& sys = world.GetSystem<TimerSystem>();
    auto old = Timers::Timer(0).Subscribe([] {});
    Frames(2);
    for (int i = 0; i < 50; ++i) Timers::Timer(0).Subscribe([] {});
    Frames(2);
    for (int i = 0; i < 50; ++i) Timers::Timer(0).Subscribe([] {});
    Frames(2);
    // The first timer and one batch of 50 need 51 records. Without reuse the second batch would
    // bring the total to 101.
    EXPECT_LE(sys.pooledCount(), 51);
    auto fresh = Timers::EveryUpdate().Subscribe([] {});
    old.Dispose();  // may share a record with `fresh`: must not end it
    EXPECT_FALSE(fresh.IsDisposed());
    EXPECT_EQ(sys.liveCount(), 1);
}

TEST_F(TimersTest, BadArgumentsThrowNamingTheCall) {
    struct Case {
        const char* expect;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Timers::Timer: seconds must be a finite number >= 0, got -1", [] { Timers::Timer(-1); }},
        {"Timers::Interval: period", [] { Timers::Interval(0); }},
        {"Timers::Interval: period", [] { Timers::Interval(-2, TimerClock::Unscaled); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Records a failure without leaving the loop, so the remaining cases are still tried.
            ADD_FAILURE() << "no exception for " << c.expect;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}
