// One physics step of a four-island arena-like world (8 capsule characters moved by their
// transforms, 120 solid step boxes, 8 static lifts moved by code, 400 trigger volumes, 100
// falling small boxes, 16 ground probes cast down each step) on our physics layer and on a bare
// Bullet world of the same shapes set up the same way (see BaselineWorld), in one run; prints the
// ratio, from the medians when repetitions are asked for.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "support/OwnedWorld.h"
#include "engine/physics/BaselineWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr int kTriggerLayer = 8, kDebrisLayer = 9;

// Remainder and integer division place the islands on a 2 by 2 grid: island 3 gives 3 % 2 = 1 and
// 3 / 2 = 1, so its centre is (30, 0, 30). An island with its lifts reaches 10 to either side in
// x, so a spacing of 30 keeps the islands from touching.
Vector3 IslandCentre(int island) {
    return {(island % 2) * 30.0f, 0, (island / 2) * 30.0f};
}

// Where each piece of the arena goes, shared by both worlds.
struct Layout {
    template <class F>
    static void Steps(F&& f) {  // 30 per island, a 6 x 5 grid of 3 x 1 x 3 boxes
        // The spacing equals the 3 x 3 footprint, so the boxes join into one floor from -9 to 9 in
        // x and -7.5 to 7.5 in z. Centred at -0.5 and 1 high, they have their tops at y = 0, the
        // level the holders and characters stand on.
        for (int i = 0; i < 4; ++i)
            for (int x = 0; x < 6; ++x)
                for (int z = 0; z < 5; ++z)
                    f(IslandCentre(i) + Vector3{x * 3.0f - 7.5f, -0.5f, z * 3.0f - 6.0f});
    }
    template <class F>
    static void Triggers(F&& f) {  // 100 per island, a 10 x 10 grid of brick holders
        for (int i = 0; i < 4; ++i)
            for (int x = 0; x < 10; ++x)
                for (int z = 0; z < 10; ++z)
                    f(IslandCentre(i) + Vector3{x * 1.5f - 7.0f, 0.5f, z * 1.2f - 6.0f});
    }
    template <class F>
    static void Debris(F&& f) {  // 25 per island, dropped from above
        // k % 5 picks the column, k / 5 both the height and the row, so the boxes start apart: k =
        // 7 goes to x = 0, y = 4.5, z = -2 from the centre.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 25; ++k)
                f(IslandCentre(i) +
                  Vector3{(k % 5) * 2.0f - 4.0f, 3.0f + (k / 5) * 1.5f, (k / 5) * 2.0f - 4.0f});
    }
    template <class F>
    static void Lifts(F&& f) {  // two per island, beside the steps
        // The callback order matters: both arenas append what they create here, and Step later
        // uses the position in that list as the l of LiftAt.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 2; ++k) f(LiftAt(i * 2 + k, 0));
    }
    // l / 2 is the island and l % 2 the side: lift 3 belongs to island 1 and stays at x = 30 + 9 =
    // 39, while its height swings by 1.5 around 0 with a phase of its own.
    static Vector3 LiftAt(int l, long step) {
        return IslandCentre(l / 2) + Vector3{l % 2 ? 9.0f : -9.0f, std::sin(step * 0.03f + l) * 1.5f, 0};
    }
    static constexpr int kProbes = 16;
    // Four probes circle over each island. Their ellipse of 6 by 5 stays inside the floor's edges,
    // so a ray of length 10 from y = 5 has floor beneath it at every step.
    static Vector3 ProbeAt(int p, long step) {
        return IslandCentre(p % 4) + Vector3{std::cos(step * 0.1f + p) * 6.0f, 5.0f, std::sin(step * 0.1f + p) * 5.0f};
    }
    // Two characters share an island, 0.8 radians apart on the same ellipse. At y = 1 a capsule of
    // height 2 just reaches the floor.
    static Vector3 CharacterAt(int c, long step) {
        float a = step * 0.05f + c * 0.8f;
        return IslandCentre(c / 2) + Vector3{std::cos(a) * 5.0f, 1.0f, std::sin(a) * 4.0f};
    }
};

struct OurArena {
    test::OwnedWorld world;
    // The pointers below refer to objects created through world, so they are used only while it
    // lives.
    PhysicsWorld* physics = nullptr;
    std::vector<Transform*> characters, debris, lifts;
    long step = 0;
    float probed = 0;
    OurArena() {
        physics = &world.GetSystem<PhysicsWorld>();
        // Holders and bricks share the same space, so without this their overlaps would add pairs
        // to the step. Characters keep the default layer and are not affected.
        physics->IgnoreLayerCollision(kTriggerLayer, kDebrisLayer, true);
        Layout::Steps([&](Vector3 p) {
            auto* o = world.CreateObject("Step");
            o->transform().SetPosition(p);
            o->AddComponent<BoxCollider>()->SetSize({3, 1, 3});
        });
        Layout::Lifts([&](Vector3 p) {
            auto* o = world.CreateObject("Lift");
            o->transform().SetPosition(p);
            o->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 2});
            lifts.push_back(&o->transform());
        });
        Layout::Triggers([&](Vector3 p) {
            auto* o = world.CreateObject("Holder");
            o->layer = kTriggerLayer;
            o->transform().SetPosition(p);
            auto* c = o->AddComponent<BoxCollider>();
            c->SetIsTrigger(true);
            c->SetSize({1, 1, 1});
        });
        Layout::Debris([&](Vector3 p) {
            auto* o = world.CreateObject("Brick");
            o->layer = kDebrisLayer;
            o->transform().SetPosition(p);
            o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
            o->AddComponent<Rigidbody>();
            debris.push_back(&o->transform());
        });
        for (int c = 0; c < 8; ++c) {
            auto* o = world.CreateObject("Character");
            o->transform().SetPosition(Layout::CharacterAt(c, 0));
            auto* cap = o->AddComponent<CapsuleCollider>();
            cap->SetRadius(0.5f);
            cap->SetHeight(2);
            // The capsule is placed from code each step; the frozen axes keep it upright and at
            // its height in between.
            o->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation |
                                                         RigidbodyConstraints::FreezePositionY);
            characters.push_back(&o->transform());
        }
    }
    // Does the same work in the same order as RawArena::Step; a change to one must be made in the
    // other, or the ratio compares different loads. The counter rises first, since the constructor
    // already placed everything for step 0.
    void Step() {
        ++step;
        for (size_t c = 0; c < characters.size(); ++c)
            characters[c]->SetPosition(Layout::CharacterAt(int(c), step));
        for (size_t l = 0; l < lifts.size(); ++l) lifts[l]->SetPosition(Layout::LiftAt(int(l), step));
        for (int p = 0; p < Layout::kProbes; ++p) {
            RaycastHit hit;
            // Ignoring triggers lets the ray pass through the holders to what is solid.
            if (Physics::Raycast(Layout::ProbeAt(p, step), Vector3::down(), hit, 10.0f, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore))
                probed += hit.distance;
        }
        // Calls the physics system directly rather than stepping the world, so the rest of a frame
        // stays out of the timing.
        physics->OnFixedStep(kDt);
    }
};

struct RawArena {
    BaselineWorld world;
    // Handles from Add, kept only for the shapes that Step moves.
    std::vector<int> characters, lifts;
    long step = 0;
    int touching = 0;
    float probed = 0;
    RawArena() {
        Layout::Steps([&](Vector3 p) { world.Add(BaselineWorld::Kind::StaticBox, p, {3, 1, 3}); });
        Layout::Lifts([&](Vector3 p) { lifts.push_back(world.Add(BaselineWorld::Kind::StaticBox, p, {2, 0.5f, 2})); });
        Layout::Triggers([&](Vector3 p) { world.Add(BaselineWorld::Kind::Trigger, p, {1, 1, 1}); });
        Layout::Debris([&](Vector3 p) { world.Add(BaselineWorld::Kind::FallingBox, p, {0.4f, 0.4f, 0.4f}); });
        for (int c = 0; c < 8; ++c)
            characters.push_back(
                world.Add(BaselineWorld::Kind::Character, Layout::CharacterAt(c, 0), {0.5f, 2, 0}));
    }
    void Step() {
        ++step;
        for (size_t c = 0; c < characters.size(); ++c)
            world.Place(characters[c], Layout::CharacterAt(int(c), step));
        for (size_t l = 0; l < lifts.size(); ++l) world.Place(lifts[l], Layout::LiftAt(int(l), step));
        // A negative distance means a miss and is left out of the sum.
        for (int p = 0; p < Layout::kProbes; ++p)
            if (float d = world.Raycast(Layout::ProbeAt(p, step), Vector3::down(), 10.0f); d >= 0) probed += d;
        touching = world.Step(kDt);
    }
};

void BM_ArenaStep_OurLayer(benchmark::State& state) {
    OurArena arena;
    // 200 steps of 0.02 are 4 simulated seconds, run before the timed loop.
    for (int i = 0; i < 200; ++i) arena.Step();  // let the debris land and settle
    for (auto _ : state) arena.Step();
    // Comparing this with the raw arena's counter shows whether both worlds carry a similar
    // contact load.
    state.counters["touching"] = arena.physics->touchingPairCount();
    // The sum is consumed here so that the optimiser cannot drop the probes.
    benchmark::DoNotOptimize(arena.probed);
}
BENCHMARK(BM_ArenaStep_OurLayer)->Unit(benchmark::kMicrosecond);

void BM_ArenaStep_RawBullet(benchmark::State& state) {
    RawArena arena;
    for (int i = 0; i < 200; ++i) arena.Step();
    for (auto _ : state) arena.Step();
    state.counters["touching"] = arena.touching;
    benchmark::DoNotOptimize(arena.probed);
}
BENCHMARK(BM_ArenaStep_RawBullet)->Unit(benchmark::kMicrosecond);

// Prints the usual table and then the ratio of the two: of the medians when the runs were
// repeated, else of the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the bare function name, which is the same for single runs and aggregates. With
    // repetitions, cpu keeps the last run only.
    std::map<std::string, double> cpu, median;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") median[name] = r.GetAdjustedCPUTime();
            } else {
                cpu[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A benchmark that did not run, such as one filtered out, yields 0 through operator[].
    double Of(const std::string& name) { return median.count(name) ? median[name] : cpu[name]; }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must match the function names; otherwise Of gives 0 and the goal line is not
    // printed. Both benchmarks must also keep the same time unit, because the times are divided as
    // reported: 260 over 200 prints 1.30.
    double ours = reporter.Of("BM_ArenaStep_OurLayer"), raw = reporter.Of("BM_ArenaStep_RawBullet");
    if (ours > 0 && raw > 0) std::printf("goal: physics layer / raw Bullet step time %.2f vs 1.30\n", ours / raw);
    benchmark::Shutdown();
    return 0;
}
