/*
 * Tests the animator's state machine and the particle system in a test world. The animator tests
 * set parameters on a small controller, advance time and read which state is current. The particle
 * tests switch on an effect and step it through emission, decay and stopping. Evaluate and
 * Simulate advance by a chosen time where the exact moment matters, while Frames and Seconds run
 * the whole world.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "support/TestWorld.h"

using namespace engine;
using T = AnimatorParameterType;
using M = AnimatorConditionMode;

namespace {

// The character machine: "Type" picks poses, "Wake" stands up from "Down", "Damage" plays once.
class AnimTest : public test::WorldTest {
protected:
    AnimTest() {
        RegisterAnimTypes();
        ctl.AddParameter("Type", T::Float);
        // Scales Idle's playback; the default of 1 gives normal speed until a test changes it.
        ctl.AddParameter("Speed", T::Float).defaultFloat = 1;
        ctl.AddParameter("Wake", T::Trigger);
        ctl.AddParameter("Count", T::Int);
        ctl.AddParameter("Run", T::Bool);
        ctl.AddState("Idle", 1.0f, true).speedParameter = "Speed";
        ctl.AddState("Run", 0.5f, true);
        ctl.AddState("Down", 1.0f, false);
        ctl.AddState("GetUp", 0.5f, false);
        // This and the way back both exclude 0.5 itself, so at that value either state holds and
        // the two cannot flip back and forth.
        ctl.AddTransition("Idle", "Run").conditions = {{"Type", M::Greater, 0.5f}};
        ctl.AddTransition("Run", "Idle").conditions = {{"Type", M::Less, 0.5f}};
        ctl.AddTransition("Down", "GetUp").conditions = {{"Wake", M::If, 0}};
        auto& back = ctl.AddTransition("GetUp", "Idle");
        back.hasExitTime = true;
        // Exit time counts in lengths of the state, so 1 means that GetUp plays through once. It
        // has no condition and needs none.
        back.exitTime = 1.0f;
        animator = Make("hero")->AddComponent<Animator>();
        animator->SetController(&ctl);
    }
    std::string State(int layer = 0) { return animator->GetCurrentAnimatorStateInfo(layer).name(); }

    AnimatorController ctl;
    Animator* animator = nullptr;
};

TEST_F(AnimTest, ParametersStartAtDefaultsAndUnknownNamesLogOnce) {
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1);
    animator->SetInteger("Count", 3);
    animator->SetBool("Run", true);
    EXPECT_EQ(animator->GetInteger("Count"), 3);
    EXPECT_TRUE(animator->GetBool("Run"));

    animator->SetFloat("Missing", 1);
    // The second write to the same unknown name must not log again, or a call made every frame
    // would flood the log.
    animator->SetFloat("Missing", 2);
    EXPECT_EQ(log.Count("parameter 'Missing' does not exist on hero"), 1);
    animator->SetFloat("Count", 2);  // an int parameter: refused, value kept
    EXPECT_EQ(animator->GetInteger("Count"), 3);
    EXPECT_TRUE(log.Contains("'Count' of hero is a Int, not a Float"));
    animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains("state 'Nowhere' does not exist"));
    EXPECT_EQ(State(), "Idle");
    // Wrong names and types are reported below error level, and the animator carries on.
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(AnimTest, ConditionsSwitchStatesEachWay) {
    Frames(2);
    EXPECT_EQ(State(), "Idle");
    animator->SetFloat("Type", 1);
    // One frame is enough, since this transition has no fade time and its condition already holds.
    Frames(1);
    EXPECT_EQ(State(), "Run");
    animator->SetFloat("Type", 0.5f);  // neither greater nor less: stays
    Frames(3);
    EXPECT_EQ(State(), "Run");
    animator->SetFloat("Type", 0);
    Frames(1);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimTest, TriggerWaitsUntilConsumedAndExitTimeReturns) {
    animator->SetTrigger("Wake");  // no transition from Idle tests it: stays set
    Frames(3);
    EXPECT_TRUE(animator->GetTrigger("Wake"));
    animator->Play("Down");
    // The trigger set three frames earlier is still waiting, so Down leaves at its first chance.
    Frames(1);
    EXPECT_EQ(State(), "GetUp");
    EXPECT_FALSE(animator->GetTrigger("Wake"));  // consumed by the transition
    // GetUp is 0.5 s long; its exit time of 1 sends it back after half a second.
    Seconds(0.4f);
    EXPECT_EQ(State(), "GetUp");
    // In total 0.55 s, just past the 0.5 s length of GetUp.
    Seconds(0.15f);
    EXPECT_EQ(State(), "Idle");

    animator->Play("Down");
    animator->SetTrigger("Wake");
    // Withdrawn before a frame could test it. Down does not loop and has no exit time, so it stays
    // on its last pose.
    animator->ResetTrigger("Wake");
    Frames(3);
    EXPECT_EQ(State(), "Down");
}

TEST_F(AnimTest, PlayRestartsFromTheBeginningAndSpeedScalesTime) {
    animator->SetFloat("Speed", 2);  // Idle's speed parameter
    animator->Evaluate(0.25f);
    // 0.25 s at speed 2 in a state 1 s long gives 0.5.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    animator->Play("Idle", 0, 0);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    animator->speed = 0.5f;
    animator->Evaluate(0.25f);
    // The animator's own speed multiplies the state's: 0.25 * 0.5 * 2 = 0.25.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The last argument is a fraction of the state's length. Type is still 0, so the next
    // evaluated step would send Run back to Idle; the check comes before any step.
    animator->Play("Run", 0, 0.5f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);

    // A disabled animator holds still; re-enabling starts again in the default state.
    animator->SetEnabled(false);
    Frames(5);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
    animator->SetEnabled(true);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimTest, CrossFadeAnyStateAndExitTimeOnLoops) {
    // Added after the animator received the controller, and still expected to take effect.
    auto& any = ctl.AddAnyStateTransition("Down");
    any.conditions = {{"Count", M::Equals, 7}};
    // Count stays 7, so the condition keeps holding in Down; without this flag the state would
    // enter itself again.
    any.canTransitionToSelf = false;
    any.duration = 0.2f;
    animator->SetInteger("Count", 7);
    // The short step starts the fade. During its 0.2 s Idle stays the current state and Down is
    // reported as the next; two more steps of 0.1 s complete it.
    animator->Evaluate(0.01f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name(), "Down");
    animator->Evaluate(0.1f);
    EXPECT_EQ(State(), "Idle");
    animator->Evaluate(0.1f);
    EXPECT_EQ(State(), "Down");
    EXPECT_FALSE(animator->IsInTransition(0));
    animator->Evaluate(0.1f);  // not to itself again
    EXPECT_FALSE(animator->IsInTransition(0));

    // A looping state with exit time 0.5 leaves once the half-way point of a cycle is passed.
    AnimatorController loop;
    loop.AddState("A", 1.0f, true);
    loop.AddState("B", 1.0f, true);
    auto& t = loop.AddTransition("A", "B");
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    auto* a2 = Make("loop")->AddComponent<Animator>();
    a2->SetController(&loop);
    a2->Evaluate(0.4f);
    EXPECT_TRUE(a2->GetCurrentAnimatorStateInfo(0).IsName("A"));
    // Moves from 0.4 to 0.6 and so passes the exit point at 0.5 within the step.
    a2->Evaluate(0.2f);
    EXPECT_TRUE(a2->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

TEST_F(AnimTest, BrokenControllerIsReportedAndItsTransitionsSkipped) {
    AnimatorController bad;
    bad.name = "Bad";
    bad.AddParameter("Open", T::Bool);
    bad.AddState("Close");
    bad.AddTransition("Close", "Gone").conditions = {{"Open", M::If, 0}};
    bad.AddTransition("Close", "Close").conditions = {{"Open", M::Greater, 0}};
    bad.AddTransition("Close", "Close");
    // Messages come in the order the transitions were added: a missing destination, a Greater test
    // on a Bool, and no condition or exit time.
    auto errors = bad.Validate();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("'Gone': destination state does not exist"), std::string::npos);
    EXPECT_NE(errors[1].find("condition mode does not suit parameter 'Open'"), std::string::npos);
    EXPECT_NE(errors[2].find("needs a condition or an exit time"), std::string::npos);

    auto* a = Make("door")->AddComponent<Animator>();
    a->SetController(&bad);
    // Fulfils the condition of the transition to Gone, so staying in Close shows that it is
    // skipped and not just waiting.
    a->SetBool("Open", true);
    Frames(2);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Close"));
    EXPECT_TRUE(log.Contains("AnimatorController 'Bad' layer 'Base Layer' transition 'Close' -> 'Gone'"));

    auto* none = Make("empty")->AddComponent<Animator>();
    none->SetTrigger("Wake");
    Frames(1);
    EXPECT_TRUE(log.Contains("empty has no controller"));
    // Without a controller there is no state to point to, and callers must expect null here.
    EXPECT_EQ(none->GetCurrentAnimatorStateInfo(0).state, nullptr);
}

// ---- particles --------------------------------------------------------------------------------

class ParticleTest : public test::WorldTest {
protected:
    ParticleTest() { RegisterAnimTypes(); }
    ParticleSystem* MakeEffect(bool playOnAwake) {
        SceneObject* o = Make("fx");
        // Kept inactive while the fields are set, because activation is when playOnAwake takes
        // effect.
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->looping = false;
        ps->duration = 1;
        ps->startLifetime = 0.5f;
        ps->rateOverTime = 10;
        // Five particles at time 0 of a cycle, on top of the steady rate.
        ps->bursts = {{0, 5}};
        ps->maxParticles = 100;
        o->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleTest, PlaysForItsLifetimeThenStops) {
    ParticleSystem* ps = MakeEffect(true);
    EXPECT_TRUE(ps->isPlaying());
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 5 + 1);  // the burst and 0.1 s of rate
    // At 0.9 s the effect is still within its duration of 1 s.
    ps->Simulate(0.8f);
    EXPECT_TRUE(ps->isEmitting());
    ps->Simulate(0.2f);  // past the duration: emission ends, particles live on
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0);
    // Time is now 1.6 s. The last particle, born no later than 1 s, has died by 1.5 s.
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    // Duration plus particle lifetime: 1 + 0.5.
    EXPECT_FLOAT_EQ(ps->totalLifetime(), 1.5f);

    ps->Play();  // from the beginning again, burst included
    ps->Simulate(0.01f);
    // The rate adds only 0.1 of a particle in 0.01 s, so the burst stands alone.
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, StopClearAndPool) {
    ParticleSystem* ps = MakeEffect(false);
    EXPECT_TRUE(ps->isStopped());
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    ps->Simulate(0.3f);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // Stopped means neither emitting nor holding live particles, so for a while both answers are
    // false.
    EXPECT_FALSE(ps->isStopped());  // particles still alive
    int alive = ps->particleCount();
    ps->Simulate(0.1f);
    // The oldest particles are now 0.4 s old, under their 0.5 s lifetime, so none has died either
    // and the count is exact.
    EXPECT_EQ(ps->particleCount(), alive);  // no new ones
    ps->Clear();
    EXPECT_TRUE(ps->isStopped());

    // Below the burst of 5, so the limit already bites at the first step.
    ps->maxParticles = 4;
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 4);  // capped by the pool
    // Callers may hold this pointer across steps as long as the effect keeps running.
    const Particle* before = ps->particles();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particles(), before);  // no reallocation while running

    // A looping effect bursts once per cycle.
    ps->maxParticles = 100;
    ps->looping = true;
    ps->rateOverTime = 0;
    // Clears the live particles as well, so the count below holds nothing from the earlier run.
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps->Play();
    ps->Simulate(0.25f);
    // Time is 1.25 s: the burst at 0 died at 0.5 s and the one at 1 s is 0.25 s old. Without the
    // repeat the count would be 0.
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 5);  // the first burst died, the second is alive
}

TEST_F(ParticleTest, EffectsLeaveTheSharedGeneratorAlone) {
    // Taken before the effect exists, so creating and starting it are covered too. Draws by
    // effects would shift the random sequence that other users of the world's generator get.
    uint64_t draws = world.random().draws();
    ParticleSystem* ps = MakeEffect(true);
    ps->Simulate(0.5f);
    EXPECT_EQ(world.random().draws(), draws);
}

}  // namespace
