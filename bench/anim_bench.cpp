// Per-frame cost of the animation state machine and particle simulation, and triangulation.
#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "support/OwnedWorld.h"
#include "tools/Triangulator.h"

using namespace engine;

static void BM_AnimatorEvaluate(benchmark::State& state) {
    test::OwnedWorld world;
    AnimatorController ctl;
    ctl.AddParameter("Type", AnimatorParameterType::Float);
    // Every state names Speed as its speed parameter, so its default of 1 stands for normal
    // playback until the loop sets 1.2.
    ctl.AddParameter("Speed", AnimatorParameterType::Float).defaultFloat = 1;
    ctl.AddParameter("Wake", AnimatorParameterType::Trigger);
    const char* poses[] = {"Idle", "Run", "Victory", "Lose", "IdleCarry", "RunCarry"};
    for (auto* p : poses) ctl.AddState(p, 1.0f, true).speedParameter = "Speed";
    // Each pose gets a window one unit wide around its index: for i = 2, Type must lie above 1.5
    // and below 2.5, so a whole number from 0 to 5 matches exactly one pose.
    for (int i = 0; i < 6; ++i)
        ctl.AddAnyStateTransition(poses[i]).conditions = {{"Type", AnimatorConditionMode::Greater, i - 0.5f},
                                                          {"Type", AnimatorConditionMode::Less, i + 0.5f}};
    // Type stays in one window for 30 frames, so the transition into the current pose would
    // otherwise remain eligible throughout.
    for (auto& t : ctl.layers[0].anyStateTransitions) t.canTransitionToSelf = false;
    auto* a = world.CreateObject("hero")->AddComponent<Animator>();
    a->SetController(&ctl);
    int frame = 0;
    for (auto _ : state) {
        // Type steps up every 30 iterations and wraps after 180: frame 29 gives 0, frame 30 gives
        // 1 and frame 180 gives 0 again.
        a->SetFloat("Type", static_cast<float>((frame++ / 30) % 6));
        a->SetFloat("Speed", 1.2f);
        a->Evaluate(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AnimatorEvaluate);

static void BM_ParticleSimulate(benchmark::State& state) {
    test::OwnedWorld world;
    auto* ps = world.CreateObject("fx")->AddComponent<ParticleSystem>();
    ps->maxParticles = static_cast<int>(state.range(0));
    ps->rateOverTime = static_cast<float>(state.range(0)) / 2;  // steady state near the cap
    // Rate times lifetime gives the steady count: for Arg 1000, 500 a second living 2 seconds is
    // about 1000.
    ps->startLifetime = 2;
    ps->Play();
    // 240 steps of 1/60 s make 4 seconds, twice the lifetime, so births and deaths balance before
    // timing starts.
    for (int i = 0; i < 240; ++i) ps->Simulate(1.0f / 60.0f);
    for (auto _ : state) ps->Simulate(1.0f / 60.0f);
    state.counters["alive"] = ps->particleCount();
}
BENCHMARK(BM_ParticleSimulate)->Arg(100)->Arg(1000);

static void BM_Triangulate(benchmark::State& state) {
    std::vector<Vector2> pts;
    int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {  // a star: every other point pulled in
        float a = 2 * Mathf::PI * i / n, r = i % 2 ? 0.5f : 1.0f;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // A new triangulator is built in each iteration, so its construction is part of the measured
    // time.
    for (auto _ : state) benchmark::DoNotOptimize(Tandrix::Utility::Triangulator(pts).Triangulate());
}
BENCHMARK(BM_Triangulate)->Arg(16)->Arg(64)->Arg(256);

BENCHMARK_MAIN();
