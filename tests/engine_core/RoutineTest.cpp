/*
 * Drives coroutines and delayed calls through a test world and checks when they resume, stop and
 * free their memory. Runner's routines leave a trail in steps or frames; a test starts one,
 * advances the world by frames or seconds, then compares the trail. Starting a routine runs it to
 * its first wait at once, so the trail already has entries before a frame has passed. Delayed
 * calls go through Invoke and are found by name, while routines are stopped by handle. The last
 * test calls the frame allocator directly, without a world.
 */
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace engine;

namespace {

class Runner : public Behaviour {
public:
    std::vector<std::string> steps;
    bool flag = false;
    std::shared_ptr<AsyncOperation> op;

    Routine Waits() {
        steps.push_back("begin");
        co_await NextFrame{};
        steps.push_back("frame");
        co_await WaitForSeconds{0.5f};
        steps.push_back("game");
        co_await WaitForSecondsRealtime{0.5f};
        steps.push_back("real");
        co_await WaitUntil{[this] { return flag; }};
        steps.push_back("until");
        // op must be set before the routine gets here; the test creates it before the start and
        // completes it later.
        co_await op;
        steps.push_back("async");
    }
    Routine Inner() {
        steps.push_back("inner-begin");
        co_await WaitForSeconds{0.1f};
        steps.push_back("inner-end");
    }
    Routine Outer() {
        steps.push_back("outer-begin");
        co_await Inner();
        steps.push_back("outer-end");
    }
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame{};
        }
    }
    // Records when its frame goes, so tests can see the order frames are freed in.
    struct Mark {
        // Points at the runner's steps, so a Mark may only live in a routine whose runner outlives
        // it.
        std::vector<std::string>* out;
        const char* name;
        ~Mark() { out->push_back(std::string("~") + name); }
    };
    Routine Deep() {
        Mark m{&steps, "deep"};
        // Never returns, so m is destroyed only when the suspended frame itself is destroyed.
        for (;;) co_await NextFrame{};
    }
    Routine Middle() {
        Mark m{&steps, "middle"};
        co_await Deep();
    }
    Routine Top() {
        Mark m{&steps, "top"};
        co_await Middle();
    }
    // Keeps the address of a local that lives in its frame, and a large frame's contents.
    std::vector<const void*> frames;
    Routine Records() {
        int local = 0;
        // The tests only compare this address; it must not be read through once the routine has
        // ended.
        frames.push_back(&local);
        co_await NextFrame{};
        steps.push_back("recorded");
    }
    Routine Large() {
        std::array<unsigned char, 4096> bytes;
        // The pattern wraps at 256, so index 37 holds 259 - 256 = 3. Neighbouring bytes differ,
        // which makes shifted or overwritten contents show up after the wait.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
        frames.push_back(bytes.data());
        co_await NextFrame{};
        bool same = true;
        for (size_t i = 0; i < bytes.size(); ++i) same = same && bytes[i] == static_cast<unsigned char>(i * 7);
        steps.push_back(same ? "large kept" : "large changed");
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
};

class RoutineTest : public test::WorldTest {
protected:
    // Runs after the base fixture is built, so Make is ready. googletest builds a new fixture for
    // each test, hence a new runner with an empty trail.
    Runner* r = Make("runner")->AddComponent<Runner>();
};

TEST_F(RoutineTest, WaitsResumeOnTheirClocks) {
    r->op = std::make_shared<AsyncOperation>();
    r->StartCoroutine(r->Waits());
    EXPECT_EQ(r->steps, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    Frames(1);
    EXPECT_EQ(r->steps.back(), "frame");

    // Game time stands still at time scale 0; real time does not.
    Time::SetTimeScale(0.0f);
    // A whole second of real time passes, twice the 0.5 the routine waits for, yet none of it
    // counts as game time.
    Seconds(1.0f);
    EXPECT_EQ(r->steps.back(), "frame");
    Time::SetTimeScale(1.0f);
    // The margin of 0.05 gets past the 0.5 wait without finishing the next one, which starts only
    // when this one ends.
    Seconds(0.55f);
    EXPECT_EQ(r->steps.back(), "game");
    Time::SetTimeScale(0.0f);
    Seconds(0.55f);
    EXPECT_EQ(r->steps.back(), "real");
    Time::SetTimeScale(1.0f);

    // flag is still false: the condition is tried again as frames pass, and the routine stays
    // where it is.
    Frames(3);
    EXPECT_EQ(r->steps.back(), "real");
    r->flag = true;
    Frames(1);
    EXPECT_EQ(r->steps.back(), "until");
    Frames(2);
    EXPECT_EQ(r->steps.back(), "until");
    r->op->Complete();
    Frames(1);
    EXPECT_EQ(r->steps.back(), "async");
    Frames(1);
    EXPECT_EQ(world.liveRoutineCount(), 0);
}

TEST_F(RoutineTest, NestedRoutineRunsToTheEndBeforeItsParentGoesOn) {
    r->StartCoroutine(r->Outer());
    EXPECT_EQ(r->steps, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    // Longer than the inner wait of 0.1, so the inner routine ends and the outer one goes on
    // within this span.
    Seconds(0.2f);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, StopsOnDeactivationAndDestructionButNotOnDisable) {
    r->StartCoroutine(r->Forever());
    Frames(2);
    // Three by now: one tick from the start itself and one from each of the two frames.
    size_t ticks = r->steps.size();
    r->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(r->steps.size(), ticks + 2) << "disabling the behaviour leaves its routines running";
    r->SetEnabled(true);
    r->sceneObject().SetActive(false);
    // Counted again, because the two frames spent disabled added ticks.
    ticks = r->steps.size();
    Frames(3);
    EXPECT_EQ(r->steps.size(), ticks);
    r->sceneObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(r->steps.size(), ticks) << "a stopped routine does not come back";

    // A new routine can start once the object is active again; this one is ended by destroying its
    // object.
    r->StartCoroutine(r->Forever());
    world.Destroy(&r->sceneObject());
    Frames(3);
    EXPECT_EQ(world.liveRoutineCount(), 0);
}

TEST_F(RoutineTest, StopCoroutineByHandleAndStartOnInactiveObjectFails) {
    Coroutine c = r->StartCoroutine(r->Forever());
    Frames(1);
    r->StopCoroutine(c);
    size_t n = r->steps.size();
    Frames(2);
    EXPECT_EQ(r->steps.size(), n);

    r->sceneObject().SetActive(false);
    // The returned handle converts to false when the start is refused, and the refusal logs
    // exactly one error.
    EXPECT_FALSE(r->StartCoroutine(r->Forever()));
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(RoutineTest, FailingRoutineIsLoggedAndEnds) {
    r->StartCoroutine(r->Throws());
    Frames(2);
    ASSERT_EQ(log.errors().size(), 1u);
    // The log entry has to carry both the exception's text and the object's name, or nobody could
    // tell which routine failed.
    EXPECT_NE(log.errors()[0].find("routine failed"), std::string::npos);
    EXPECT_NE(log.errors()[0].find("runner"), std::string::npos);
    EXPECT_EQ(world.liveRoutineCount(), 0);
}

TEST_F(RoutineTest, InvokeRunsOnGameTimeAndCancelsByName) {
    int getUp = 0, other = 0;
    r->Invoke("GetUp", 1.2f, [&] { ++getUp; });
    r->Invoke("Other", 0.5f, [&] { ++other; });
    EXPECT_TRUE(r->IsInvoking("GetUp"));
    // Past 0.5 but short of 1.2. The second stretch after the cancel reaches about 2.0, so a call
    // that was still pending would have shown itself.
    Seconds(1.0f);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(getUp, 0);
    r->CancelInvoke("GetUp");
    EXPECT_FALSE(r->IsInvoking("GetUp"));
    Seconds(1.0f);
    EXPECT_EQ(getUp, 0);
}

TEST_F(RoutineTest, ADelayedCallDueExactlyOnAFrameRunsInThatFrame) {
    struct Case {
        float frame, delay;
        int64_t expectedFrame;  // the frame count when it runs
    };
    // Quarter seconds add up exactly; sixtieths only nearly (the sum of 60 of them is not 1.0).
    for (Case c : {Case{0.25f, 0.5f, 2}, Case{1.0f / 60.0f, 1.0f, 60}, Case{1.0f / 60.0f, 0.1f, 6}}) {
        SCOPED_TRACE(c.delay);
        test::OwnedWorld w;
        Runner* runner = w.CreateObject("runner")->AddComponent<Runner>();
        w.RunFrames(1, c.frame);
        const int64_t start = w.time().frameCount;
        int64_t ranAt = -1;
        runner->Invoke("Later", c.delay, [&] { ranAt = w.time().frameCount - start; });
        // Two frames more than needed, so a late call is recorded with its wrong frame number
        // instead of leaving -1.
        w.RunFrames(static_cast<int>(c.expectedFrame) + 2, c.frame);
        EXPECT_EQ(ranAt, c.expectedFrame);
    }
}

TEST_F(RoutineTest, ARepeatingCallKeepsItsPeriodWhenItIsNotAWholeNumberOfFrames) {
    // Every 1.5 frames: calls fall on alternate frames in pairs, and ten seconds hold 400 periods.
    int calls = 0;
    // The period is 0.025 seconds. 600 frames / 1.5 = 400 calls, plus the first one, make 401.
    // Restarting the period at the frame that ran the call would round it up to 2 frames and give
    // only about 301.
    r->InvokeRepeating("Tick", 0.0f, 1.5f / 60.0f, [&] { ++calls; });
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(600);
    EXPECT_NEAR(calls, 401, 1) << "a period measured from the frame that ran it drifts late";
}

TEST_F(RoutineTest, InvokeSurvivesDeactivationAndDiesWithTheObject) {
    int calls = 0;
    r->Invoke("GetToPlatform", 0.5f, [&] { ++calls; });
    r->sceneObject().SetActive(false);
    Seconds(0.6f);
    EXPECT_EQ(calls, 1);
    r->sceneObject().SetActive(true);
    r->InvokeRepeating("WaitAndShootRay", 0.1f, 0.1f, [&] { ++calls; });
    // Calls fall at 0.1, 0.2 and 0.3 seconds, so three join the one already counted.
    Seconds(0.35f);
    EXPECT_EQ(calls, 4);
    world.Destroy(&r->sceneObject());
    Seconds(0.5f);
    EXPECT_EQ(calls, 4);
}

TEST_F(RoutineTest, StoppingANestedRoutineFreesItsFramesInnermostFirst) {
    Coroutine c = r->StartCoroutine(r->Top());
    Frames(2);
    EXPECT_TRUE(r->steps.empty());
    r->StopCoroutine(c);
    // Checked without running another frame: stopping destroys the whole chain at once.
    EXPECT_EQ(r->steps, (std::vector<std::string>{"~deep", "~middle", "~top"}));
    // Entries are reused once finished: a new routine must not answer to the old handle.
    Frames(1);
    r->steps.clear();
    Coroutine next = r->StartCoroutine(r->Forever());
    EXPECT_NE(next.id, c.id);
    r->StopCoroutine(c);
    Frames(2);
    // One tick from the start and two from the frames; the old handle must not match the entry's
    // new user.
    EXPECT_EQ(r->steps.size(), 3u) << "stopping a finished routine leaves the new one running";
    EXPECT_EQ(world.liveRoutineCount(), 1);
}

TEST_F(RoutineTest, ReusedDelayedCallsKeepTheirOwnNameAndReleaseWhatTheyHold) {
    auto held = std::make_shared<int>(0);
    int calls = 0;
    r->Invoke("ALongerNameThanTheShortStringBuffer", 0.1f, [held, &calls] { ++calls; });
    // One owner is the local, the other is the capture stored with the pending call.
    EXPECT_EQ(held.use_count(), 2);
    Seconds(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(held.use_count(), 1) << "a finished call lets go of its captures in the frame it ran";

    // A call that schedules its successor from inside itself, as a repeating ray check does.
    std::function<void()> shoot = [&] {
        ++calls;
        if (calls < 4) r->Invoke("Ray", 0.1f, shoot);
    };
    r->Invoke("Ray", 0.1f, shoot);
    EXPECT_FALSE(r->IsInvoking("ALongerNameThanTheShortStringBuffer"));
    EXPECT_TRUE(r->IsInvoking("Ray"));
    Seconds(0.5f);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(r->IsInvoking("Ray"));

    // A repeating call that cancels itself runs no more, and a fresh one under that name does.
    int ticks = 0;
    r->InvokeRepeating("Tick", 0.1f, 0.1f, [&] {
        if (++ticks == 2) r->CancelInvoke("Tick");
    });
    Seconds(0.5f);
    EXPECT_EQ(ticks, 2);
    // 2 + 10 = 12 also shows that the cancelled repeating call added nothing more.
    r->Invoke("Tick", 0.1f, [&] { ticks += 10; });
    Seconds(0.2f);
    EXPECT_EQ(ticks, 12);
}

}  // namespace

TEST_F(RoutineTest, ARestartedRoutineReusesItsFrameAndFramesOfOtherSizesStayApart) {
    // One at a time, as a character restarting its checks does: the second start takes the first
    // one's frame back.
    Coroutine a = r->StartCoroutine(r->Records());
    // Two frames take Records past its only wait to its end, which hands its frame back before the
    // next start.
    Frames(2);
    Coroutine b = r->StartCoroutine(r->Records());
    Frames(2);
    ASSERT_EQ(r->frames.size(), 2u);
    EXPECT_EQ(r->frames[0], r->frames[1]);

    // Two alive together get separate frames; a large frame (past the kept sizes) runs with its
    // contents intact next to a small one.
    r->frames.clear();
    r->steps.clear();
    r->StartCoroutine(r->Records());
    r->StartCoroutine(r->Large());
    r->StartCoroutine(r->Records());
    Frames(2);
    ASSERT_EQ(r->frames.size(), 3u);
    // Entries follow the order of the starts: 0 and 2 are the two small frames, 1 is the large
    // one.
    EXPECT_NE(r->frames[0], r->frames[2]);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"recorded", "large kept", "recorded"}));
    EXPECT_EQ(world.liveRoutineCount(), 0);
    (void)a;
    (void)b;
}

TEST(RoutineFrames, BlocksComeBackByTheirSizeClass) {
    void* small = engine::detail::AllocateRoutineFrame(100);
    // The size given here must be the one asked for at allocation, since the class is worked out
    // from it.
    engine::detail::FreeRoutineFrame(small, 100);
    // 100 and 120 bytes share a class; 300 does not.
    void* other = engine::detail::AllocateRoutineFrame(300);
    EXPECT_NE(other, small);
    void* again = engine::detail::AllocateRoutineFrame(120);
    EXPECT_EQ(again, small);
    std::memset(again, 0xAB, 120);  // the whole requested size is usable
    void* huge = engine::detail::AllocateRoutineFrame(1 << 20);
    std::memset(huge, 0xCD, 1 << 20);
    engine::detail::FreeRoutineFrame(huge, 1 << 20);
    engine::detail::FreeRoutineFrame(again, 120);
    engine::detail::FreeRoutineFrame(other, 300);
    // A null block must be accepted, whatever size comes with it.
    engine::detail::FreeRoutineFrame(nullptr, 64);
}
