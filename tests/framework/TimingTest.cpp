/*
 * Tests delayed actions, time scale changes and timer streams by stepping the world through chosen
 * amounts of real time. Delayer hands out random ids, keeps pending delays and a list of cancelled
 * ids, and counts in game time. TimeManager sets or tweens the time scale on which those delays
 * depend, and its own tween runs on real time so that it can leave a scale of zero.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/tween/Tween.h"
#include "framework/utility/Delayer.h"
#include "framework/utility/TimeManager.h"
#include "framework/utility/TimerStreamUtils.h"
#include "support/TestWorld.h"

using Tandrix::Utility::Delayer;
using Tandrix::Utility::TimeManager;
using Tandrix::Utility::TimerStreamUtils;

namespace {

class TimingTest : public test::WorldTest {
protected:
    static bool Cancelled(int32_t id) {
        const auto& c = Delayer::cancelledDelays();
        return std::count(c.begin(), c.end(), id) > 0;
    }
};

TEST_F(TimingTest, ZeroDelayRunsBeforeReturningAndALateCancelStaysForGood) {
    int runs = 0;
    world.random().InitState(77);
    int32_t id = Delayer::Delay(0, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_GE(id, 0);
    Delayer::CancelDelay(id);
    Delayer::CancelDelay(id);  // recorded once
    EXPECT_EQ(std::count(Delayer::cancelledDelays().begin(), Delayer::cancelledDelays().end(), id), 1);
    Seconds(1);
    // The delay had already run, so no pending entry is left to use up the cancellation and the id
    // stays on the list.
    EXPECT_TRUE(Cancelled(id));

    // The same draw again must not hand out the cancelled id.
    world.random().InitState(77);
    // The same seed draws the same number first. It is on the cancelled list, so another one has
    // to be drawn, or the new delay would count as cancelled from the start.
    int32_t next = Delayer::Delay(0, [&] { ++runs; });
    EXPECT_NE(next, id);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimingTest, CancelledDelayNeverRunsAndConsumesItsCancellation) {
    bool ran = false, otherRan = false;
    int32_t id = Delayer::Delay(2, [&] { ran = true; });
    Delayer::Delay(2, [&] { otherRan = true; });
    Seconds(1);
    Delayer::CancelDelay(id);
    EXPECT_TRUE(Cancelled(id));
    // 1.9 s in all, just short of the 2 s delay. The next step makes 2.1 s.
    Seconds(0.9f);
    EXPECT_FALSE(otherRan);
    Seconds(0.2f);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(otherRan);
    // The cancellation is removed once the delay falls due, which frees the id for use again.
    EXPECT_FALSE(Cancelled(id));
    EXPECT_EQ(Delayer::pendingCount(), 0);
}

TEST_F(TimingTest, NewIdNeverCollidesWithAPendingDelay) {
    bool first = false, second = false;
    world.random().InitState(5);
    int32_t a = Delayer::Delay(1, [&] { first = true; });
    world.random().InitState(5);  // the same draw comes up again
    int32_t b = Delayer::Delay(1, [&] { second = true; });
    ASSERT_NE(a, b);
    // With equal ids this would cancel both delays. Here just the second must stay silent.
    Delayer::CancelDelay(b);
    Seconds(1.1f);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST_F(TimingTest, DelaysRunOnGameTime) {
    bool ran = false;
    Delayer::Delay(0.5f, [&] { ran = true; });
    TimeManager::SetTime(0);
    // At scale 0 these three seconds add nothing to the delay. At scale 2, 0.2 s gives 0.4 s of
    // game time, short of 0.5 s, and 0.1 s more gives 0.6 s.
    Seconds(3);
    EXPECT_FALSE(ran);
    TimeManager::SetTime(2);
    Seconds(0.2f);
    EXPECT_FALSE(ran);
    Seconds(0.1f);
    EXPECT_TRUE(ran);
}

TEST_F(TimingTest, OwnedDelayIsSkippedOnceItsOwnerIsGone) {
    engine::SceneObject* owner = Make("owner");
    int owned = 0, unowned = 0;
    Delayer::Delay(
        1, [&] { ++owned; }, owner);
    Delayer::Delay(1, [&] { ++unowned; });
    engine::DestroyImmediate(owner);
    Seconds(1.1f);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(unowned, 1);
    // A skipped delay still has to leave the pending list.
    EXPECT_EQ(Delayer::pendingCount(), 0);
}

TEST_F(TimingTest, FailingActionIsLoggedAndOthersGoOn) {
    bool later = false;
    Delayer::Delay(0.1f, [] { throw std::runtime_error("boom"); });
    Delayer::Delay(0.1f, [&] { later = true; });
    Delayer::Delay(0.1f, nullptr);  // an empty action is allowed
    Seconds(0.2f);
    EXPECT_TRUE(later);
    // The one error is the thrown exception. The empty action adds none, and NaN below is refused
    // at the call.
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_THROW(Delayer::Delay(std::nanf(""), [] {}), std::invalid_argument);
}

TEST_F(TimingTest, TimeScaleTweenRunsOnRealTime) {
    TimeManager::SetTime(0);
    TimeManager::SetTime(1, 0.3f, engine::Ease::Linear);
    Seconds(0.15f);
    // Half of the 0.3 s has passed, so the scale is near 0.5. The wide bounds leave room for the
    // frame steps.
    float mid = engine::Time::timeScale();
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(TimeManager::timeTween().IsActive());
}

TEST_F(TimingTest, SetTimeStopsARunningTween) {
    TimeManager::SetTime(0, 1.0f, engine::Ease::OutQuad);
    Seconds(0.2f);
    ASSERT_TRUE(TimeManager::timeTween().IsActive());
    TimeManager::SetTime(0.5f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    TimeManager::SetTime(0.5f);  // killing the dead tween again is harmless

    // A new tween replaces the running one without completing it.
    TimeManager::SetTime(0, 1.0f, engine::Ease::Linear);
    Seconds(0.5f);
    // The first tween has come from 0.5 to about 0.25. The new one climbs from there towards 1,
    // reaching roughly 0.29 after 0.05 s.
    TimeManager::SetTime(1, 1.0f, engine::Ease::Linear);
    Seconds(0.05f);
    EXPECT_LT(engine::Time::timeScale(), 0.5f);  // started from where the first one stopped
}

TEST_F(TimingTest, TimerStreamsAndTheirTies) {
    int once = 0, every = 0, tiedOnce = 0, tiedEvery = 0;
    engine::SceneObject* holder = Make("holder");
    TimerStreamUtils::Delay(0.5f, [&] { ++once; });
    engine::Subscription interval = TimerStreamUtils::Interval(0.25f, [&] { ++every; });
    TimerStreamUtils::Delay(
        0.5f, [&] { ++tiedOnce; }, *holder);
    TimerStreamUtils::Interval(
        0.25f, [&] { ++tiedEvery; }, *holder);
    Seconds(0.3f);
    EXPECT_EQ(every, 1);
    EXPECT_EQ(tiedEvery, 1);
    // Ends both tied timers at 0.3 s: the tied delay never fires and the tied interval stops at
    // its first tick.
    engine::DestroyImmediate(holder);
    Seconds(0.75f);  // 1.05 s in all
    EXPECT_EQ(once, 1);
    // Ticks at 0.25, 0.5, 0.75 and 1.0 s fall within the 1.05 s.
    EXPECT_EQ(every, 4);
    EXPECT_EQ(tiedOnce, 0);
    EXPECT_EQ(tiedEvery, 1);
    interval.Dispose();
    Seconds(0.5f);
    EXPECT_EQ(every, 4);
}

}  // namespace
