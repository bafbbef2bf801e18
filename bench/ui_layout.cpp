// UI layout, draw-list and pointer costs for a menu-sized canvas, and the camera brain's frame.

#include <benchmark/benchmark.h>

#include "support/OwnedWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/vcam/CameraBrain.h"

using namespace engine;

namespace {

// Ten panels of twenty elements each (an image, a label or a button), about a game HUD and its
// menus.
void BuildMenus(test::OwnedWorld& w) {
    // The portrait size is set before the canvas is made, and the tap benchmark's point {300, 900}
    // lies inside it.
    Screen::SetResolution(1080, 1920);
    SceneObject* root = w.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    for (int p = 0; p < 10; ++p) {
        SceneObject* panel = SceneObject::Create("panel", &root->transform());
        auto* rt = panel->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        // Only the last panel is fully opaque. The other nine stay half transparent, so they are
        // still visible and have to be drawn.
        panel->AddComponent<CanvasGroup>()->alpha = p == 9 ? 1.0f : 0.5f;
        for (int i = 0; i < 20; ++i) {
            SceneObject* e = SceneObject::Create("e", &panel->transform());
            auto* ert = e->AddComponent<RectTransform>();
            // The anchors form ten columns, so element 13 shares column 3 (x = 0.3) with element 3
            // and differs from it only by its offset, 130 against 30.
            ert->SetAnchors({0.1f * (i % 10), 0.5f}, {0.1f * (i % 10), 0.5f});
            ert->SetAnchoredPosition({10.0f * i, 20.0f * p});
            // Of twenty elements, seven become labels (0, 3, ... 18) and thirteen become images,
            // seven of which (1, 4, ... 19) also get a button.
            if (i % 3 == 0)
                e->AddComponent<Text>()->text = "label";
            else
                e->AddComponent<Image>();
            if (i % 3 == 1) e->AddComponent<Button>();
        }
    }
}

void BM_UiRefresh(benchmark::State& state) {
    test::OwnedWorld w;
    BuildMenus(w);
    auto& es = w.GetSystem<EventSystem>();
    for (auto _ : state) {
        es.Refresh();
        benchmark::ClobberMemory();
    }
    // Ten panels of twenty elements make 200 items; the panels and the canvas are not counted.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiRefresh);

void BM_UiDrawList(benchmark::State& state) {
    test::OwnedWorld w;
    BuildMenus(w);
    auto& es = w.GetSystem<EventSystem>();
    // Consuming the size keeps the compiler from dropping the build as unused work.
    for (auto _ : state) benchmark::DoNotOptimize(es.BuildDrawList().size());
}
BENCHMARK(BM_UiDrawList);

void BM_UiTapFrame(benchmark::State& state) {
    test::OwnedWorld w;
    BuildMenus(w);
    auto& es = w.GetSystem<EventSystem>();
    for (auto _ : state) {
        // Press and release are both queued before the step, so each iteration pays for a whole
        // tap in one frame. Subtract BM_UiIdleFrame to get the cost of the tap itself.
        es.SubmitPointer(PointerAction::Press, {300, 900});
        es.SubmitPointer(PointerAction::Release, {300, 900});
        w.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_UiTapFrame);

void BM_UiIdleFrame(benchmark::State& state) {
    test::OwnedWorld w;
    BuildMenus(w);
    for (auto _ : state) w.Step(1.0f / 60.0f);
}
BENCHMARK(BM_UiIdleFrame);

void BM_CameraBrainFrame(benchmark::State& state) {
    test::OwnedWorld w;
    SceneObject* target = w.CreateObject("Player");
    SceneObject* main = w.CreateObject("Main Camera");
    auto* brain = main->AddComponent<CameraBrain>();
    brain->defaultBlend.time = 1e9f;  // keep blending: the costlier path
    VirtualCamera* cams[4];
    for (auto*& c : cams) {
        SceneObject* o = w.CreateObject("vcam");
        c = o->AddComponent<VirtualCamera>();
        c->follow = &target->transform();
        c->lookAt = &target->transform();
        c->damping = {0.3f, 0.3f, 0.3f};
    }
    // One frame runs with all four cameras on before the first is switched off, because a blend
    // needs a camera to leave.
    w.Step(1.0f / 60.0f);
    cams[0]->sceneObject().SetActive(false);
    float x = 0;
    for (auto _ : state) {
        // Moving the target every frame gives the follow, look-at and damping work to do; a target
        // at rest would let them settle.
        target->transform().SetPosition({x += 0.01f, 0, 0});
        w.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_CameraBrainFrame);

}  // namespace
BENCHMARK_MAIN();
