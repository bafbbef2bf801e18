// Per-frame cost of the always-running visual effects and of redrawing debug-overlay elements,
// with heap allocations per frame in steady state.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Curve.h"
#include "support/OwnedWorld.h"
#include "engine/render/Material.h"
#include "engine/ui/Screen.h"
#include "presentation/effects/ColorController.h"
#include "presentation/effects/RotateAnimation.h"
#include "presentation/effects/SimpleRotator.h"
#include "presentation/effects/SineMoveAnimation.h"
#include "tools/debugger/DebuggerOverlay.h"

namespace {

using namespace engine;

// Inverting the rate of iterations times perFrame leaves time per object. With 300 props, 1000
// iterations in 0.015 s make 300000 objects, or 20 million a second, which inverts to 50 ns. The
// value itself is in seconds and is printed with a suffix. The caller has to read before right
// ahead of its loop, or set-up allocations would be spread over the frames.
void Report(benchmark::State& state, long long before, double perFrame) {
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * perFrame,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}

// Whole frames with n swinging, floating and spinning props (a third of each).
void BM_AnimatedPropsFrame(benchmark::State& state) {
    test::OwnedWorld world;
    const int n = static_cast<int>(state.range(0));
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (int i = 0; i < n; ++i) {
        SceneObject* o = world.CreateObject("prop");
        // Both arguments divide by three, so 300 props give 100 of each kind and 3000 give 1000.
        switch (i % 3) {
            case 0: {
                auto* r = o->AddComponent<RotateAnimation>();
                r->speed = 0.5f;
                // A different offset for each prop, 0.3 for i = 3 and 0.6 for i = 6, keeps them
                // from all sharing one phase.
                r->offset = i * 0.1f;
                r->to = {0, 30, 0};
                r->ease = curve;
                break;
            }
            case 1: {
                auto* s = o->AddComponent<SineMoveAnimation>();
                s->endPos = {0, 1, 0};
                s->ease = curve;
                break;
            }
            default:
                o->AddComponent<Tandrix::Utility::SimpleRotator>()->rotationSpeed = {0, 90, 0};
        }
    }
    // Ten untimed frames let first-frame work and its allocations finish before the counter is
    // read.
    for (int f = 0; f < 10; ++f) world.Step(1.0f / 60);
    long long before = bench::Allocations();
    for (auto _ : state) world.Step(1.0f / 60);
    Report(state, before, n);
}
BENCHMARK(BM_AnimatedPropsFrame)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The background gradient every frame plus one block-colour read per frame.
void BM_ColorControllerFrame(benchmark::State& state) {
    test::OwnedWorld world;
    ColorPalette palette;
    // Six colour triples, each with one channel that climbs in sixths: i = 3 gives 0.5 and i = 5
    // about 0.83.
    for (int i = 0; i < 6; ++i)
        palette.colors.push_back(
            {Color(i / 6.0f, 0.2f, 0.4f), Color(0.1f, i / 6.0f, 0.3f), Color(0.3f, 0.1f, i / 6.0f)});
    Material background("Gradient");
    SceneObject* o = world.CreateObject("colors");
    // The object is inactive while the component is added, so the controller does not wake until
    // its palette, material and speeds are set.
    o->SetActive(false);
    auto* c = o->AddComponent<ColorController>();
    c->colorPalette = &palette;
    c->backgroundMat = &background;
    c->delta = 0.01f;
    c->bgTransitionSpeed = 2.0f;
    o->SetActive(true);
    for (int f = 0; f < 10; ++f) world.Step(1.0f / 60);
    long long before = bench::Allocations();
    for (auto _ : state) {
        // The result is used nowhere else, so it is handed to DoNotOptimize to keep the read from
        // being dropped.
        benchmark::DoNotOptimize(c->BlockColor());
        world.Step(1.0f / 60);
    }
    Report(state, before, 1);
}
BENCHMARK(BM_ColorControllerFrame)->Unit(benchmark::kMicrosecond);

// Redrawing n existing overlay elements (texts and bars) with new values, as a debug HUD does
// every frame; the look-up is by name.
void BM_DebuggerRedraw(benchmark::State& state) {
    test::OwnedWorld world;
    // The resolution is set before the overlay is created, so the overlay is built for a known
    // screen size.
    Screen::SetResolution(1080, 1920);
    auto* overlay = Tandrix::Utility::Debugger::CreateDebuggerOverlay();
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    // The names are built ahead of the loop so that making them adds no time or allocations to the
    // redraw figures.
    for (int i = 0; i < n; ++i) names.push_back("value" + std::to_string(i));
    using Tandrix::Utility::Debugger::Anchors;
    std::string text = "123456";
    // Odd elements are texts and even ones bars, each with a row of its own 30 units below the
    // last. An element must keep its name and kind between calls, as the look-up is by name.
    auto draw = [&](int frame) {
        for (int i = 0; i < n; ++i) {
            // Only the first digit changes, in place, so the text differs every frame without
            // growing: frame 3 and i = 9 give 12 % 10 = 2, hence "223456".
            text[0] = static_cast<char>('0' + (frame + i) % 10);
            if (i % 2)
                overlay->DrawText(names[i], Rect(0, -30.0f * i, 300, 30), Anchors::TopLeft, text,
                                  Color::white(), 20, FontStyle::Normal);
            else
                overlay->DrawProgress(names[i], Rect(0, -30.0f * i, 300, 20), Anchors::TopRight,
                                      static_cast<float>(frame % 100), 100, true);
        }
    };
    // The first draw creates the elements, so the timed ones, from frame 1 on, only find and
    // update them.
    draw(0);
    world.Step(1.0f / 60);
    int frame = 1;
    long long before = bench::Allocations();
    // The world is not stepped here, so the figures cover the draw calls alone.
    for (auto _ : state) draw(frame++);
    Report(state, before, n);
}
BENCHMARK(BM_DebuggerRedraw)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
