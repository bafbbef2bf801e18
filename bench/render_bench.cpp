// Frame time of a large arena in the real window back end (offscreen on Mesa's software renderer
// when there is no display): about 400 lit boxes, 8 characters, water, particles and a HUD at
// 1280x720, split into simulation and drawing, with draw calls per frame; and the largest shipped
// level with the autopilot playing, timed as wall time per whole frame (simulation, drawing
// finished, buffer swap), with shadows and without, which prints the goal lines.
// BRICK_BENCH_SHOT=FILE writes a picture of the last frame and BRICK_BENCH_REFERENCE=FILE compares
// it with an earlier one (the same frame of another build: the look must stay the same while the
// drawing gets faster), printing the mean pixel difference; BRICK_BENCH_NO_SHADOWS,
// BRICK_BENCH_SMALL_SHADOWS and BRICK_BENCH_RENDER_SCALE=S change the synthetic runs.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "app/Headless.h"
#include "app/Options.h"
#include "app/Registration.h"
#include "characters/CharacterFigure.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventRunner.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;

struct Arena {
    std::vector<std::unique_ptr<Material>> materials;
    Material* Make(Color c, const char* shader = "Standard") {
        materials.push_back(std::make_unique<Material>(shader));
        materials.back()->SetColor("_BaseColor", c);
        return materials.back().get();
    }
    SceneObject* Box(test::OwnedWorld& w, Vector3 p, Vector3 s, Material* m, PrimitiveType t = PrimitiveType::Cube) {
        SceneObject* o = w.CreateObject("box");
        o->transform().SetPosition(p);
        o->transform().SetLocalScale(s);
        o->AddComponent<MeshFilter>()->primitive = t;
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return o;
    }

    void Build(test::OwnedWorld& w) {
        w.GetSystem<EventSystem>().SetResolution(kW, kH);
        SceneObject* camObj = w.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 24, -26});
        camObj->transform().SetEulerAngles({42, 0, 0});
        camObj->AddComponent<Camera>()->backgroundColor = {0.45f, 0.7f, 0.9f, 1};
        SceneObject* sun = w.CreateObject("Sun");
        sun->transform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();

        Material* bg = Make({1, 1, 1, 1}, "BackgroundGradient");
        bg->SetColor("_TopColor", {0.35f, 0.62f, 0.92f, 1});
        bg->SetColor("_BottomColor", {0.85f, 0.93f, 1.0f, 1});
        Box(w, {0, -50, 0}, {1, 1, 1}, bg);
        Box(w, {0, -0.6f, 0}, {12, 1, 10}, Make({0.2f, 0.5f, 0.95f, 1}, "Water"), PrimitiveType::Plane);
        Material* islandPlayer = Make({0.55f, 0.85f, 0.45f, 1});
        Material* islandEnemy = Make({0.9f, 0.75f, 0.5f, 1});
        Box(w, {-12, -0.5f, 0}, {18, 1, 26}, islandPlayer);
        Box(w, {12, -0.5f, 0}, {18, 1, 26}, islandEnemy);
        const Color teams[4] = {{0.2f, 0.45f, 1, 1}, {0.95f, 0.25f, 0.2f, 1}, {0.25f, 0.8f, 0.3f, 1}, {1, 0.8f, 0.1f, 1}};
        Material* bricks[4];
        for (int i = 0; i < 4; ++i) bricks[i] = Make(teams[i]);
        // 360 bricks lying in team rows on both islands, and a 40-brick bridge.
        for (int i = 0; i < 360; ++i) {
            int side = i < 180 ? -1 : 1, k = i % 180;
            Vector3 p{side * (5.0f + (k % 12) * 1.0f), 0.15f, -10.0f + (k / 12) * 1.4f};
            Box(w, p, {0.6f, 0.3f, 0.4f}, bricks[(k / 12) % 4]);
        }
        for (int i = 0; i < 40; ++i) Box(w, {-4.0f + i * 0.2f, 0.1f + 0.02f * (i % 5), 6}, {0.2f, 0.2f, 2}, bricks[i % 2]);
        Material* castle = Make({0.9f, 0.3f, 0.25f, 1}, "CastleFill");
        castle->SetFloat("_FillAmount", 0.6f);
        Box(w, {12, 2.5f, 10}, {3, 6, 3}, castle);
        // Eight characters carrying stacks of bricks on their backs.
        for (int c = 0; c < 8; ++c) {
            SceneObject* ch = w.CreateObject("character");
            ch->transform().SetPosition({(c % 4) * 5.0f - 8.0f, 0, (c / 4) * 6.0f - 4.0f});
            ch->transform().SetEulerAngles({0, c * 45.0f, 0});
            ch->AddComponent<CharacterFigure>()->bodyMaterial = bricks[c % 4];
            for (int b = 0; b < 6; ++b) {
                SceneObject* brick = Box(w, {}, {0.6f, 0.3f, 0.4f}, bricks[c % 4]);
                brick->transform().SetParent(&ch->transform(), false);
                brick->transform().SetLocalPosition({0, 1.0f + b * 0.32f, -0.45f});
            }
        }
        for (int f = 0; f < 3; ++f) {
            SceneObject* fx = w.CreateObject("fx");
            fx->transform().SetPosition({f * 6.0f - 6.0f, 1, 2});
            auto* ps = fx->AddComponent<ParticleSystem>();
            ps->rateOverTime = 60;
            ps->startLifetime = 1.0f;
            ps->startSpeed = 2;
            ps->startSize = 0.3f;
            ps->shapeRadius = 0.3f;
            ps->startColor = {1, 0.9f, 0.4f, 0.9f};
        }
        // The HUD: a top bar with counters and a level label, a joystick, a faded panel.
        SceneObject* root = w.CreateObject("Canvas");
        auto* canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
        auto element = [&](Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
            SceneObject* o = SceneObject::Create("ui", parent);
            auto* rt = o->AddComponent<RectTransform>();
            rt->SetAnchors(anchor, anchor);
            rt->SetAnchoredPosition(pos);
            rt->SetSizeDelta(size);
            return o;
        };
        SceneObject* bar = element(&root->transform(), {0.5f, 1}, {0, -60}, {1800, 100});
        bar->AddComponent<Image>()->color = {0, 0, 0, 0.35f};
        auto* level = element(&bar->transform(), {0.5f, 0.5f}, {0, 0}, {600, 90})->AddComponent<Text>();
        level->text = "Level 12";
        level->fontSize = 64;
        level->fontStyle = FontStyle::Bold;
        level->alignment = TextAnchor::MiddleCenter;
        level->color = Color::white();
        for (int i = 0; i < 3; ++i) {
            SceneObject* counter = element(&bar->transform(), {1, 0.5f}, {-150.0f - i * 260.0f, 0}, {220, 70});
            counter->AddComponent<Image>()->color = {1, 1, 1, 0.85f};
            auto* t = element(&counter->transform(), {0.5f, 0.5f}, {0, 0}, {200, 60})->AddComponent<Text>();
            t->text = std::to_string(120 * (i + 1));
            t->fontSize = 44;
            t->alignment = TextAnchor::MiddleCenter;
        }
        SceneObject* joy = element(&root->transform(), {0.15f, 0.2f}, {0, 0}, {260, 260});
        joy->AddComponent<Image>()->color = {1, 1, 1, 0.3f};
        element(&joy->transform(), {0.5f, 0.5f}, {40, 30}, {110, 110})->AddComponent<Image>()->color = {1, 1, 1, 0.8f};
        SceneObject* panel = element(&root->transform(), {0.5f, 0.5f}, {0, -380}, {900, 120});
        panel->AddComponent<CanvasGroup>()->alpha = 0.8f;
        panel->AddComponent<Image>()->color = {0.1f, 0.15f, 0.3f, 1};
        auto* hint = element(&panel->transform(), {0.5f, 0.5f}, {0, 0}, {880, 100})->AddComponent<Text>();
        hint->text = "Collect bricks of your colour and build the bridge";
        hint->fontSize = 40;
        hint->alignment = TextAnchor::MiddleCenter;
        hint->color = Color::white();
    }
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// The last frame as a picture (BRICK_BENCH_SHOT) and how far it is from a reference picture
// (BRICK_BENCH_REFERENCE): the mean difference per channel on 0..255 and the share of pixels
// with a channel more than 8 apart.
void ShootAndCompare(gl::SceneRenderer& renderer, const char* what) {
    const char* shot = std::getenv("BRICK_BENCH_SHOT");
    if (!shot) return;
    const std::string path = std::string(shot) + "-" + what + ".png";
    renderer.SaveScreenshot(path, kW, kH);
    const char* reference = std::getenv("BRICK_BENCH_REFERENCE");
    if (!reference) return;
    const std::string refPath = std::string(reference) + "-" + what + ".png";
    int w = 0, h = 0, channels = 0;
    unsigned char* ref = stbi_load(refPath.c_str(), &w, &h, &channels, 4);
    if (!ref) {
        std::fprintf(stderr, "picture %s: cannot read the reference %s\n", what, refPath.c_str());
        return;
    }
    std::vector<uint8_t> now;
    renderer.ReadPixels(kW, kH, now);
    if (w != kW || h != kH) {
        std::fprintf(stderr, "picture %s: the reference %s is %dx%d, not %dx%d\n", what, refPath.c_str(), w, h, kW, kH);
    } else {
        double sum = 0;
        size_t far = 0;
        for (size_t p = 0; p < now.size(); p += 4) {
            int worst = 0;
            for (size_t c = 0; c < 3; ++c) {
                const int d = std::abs(int(now[p + c]) - int(ref[p + c]));
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > 8) ++far;
        }
        const double pixels = static_cast<double>(now.size() / 4);
        std::printf("picture %s: mean pixel difference %.3f of 255, %.3f %% of pixels more than 8 apart, vs %s\n", what,
                    sum / (pixels * 3), 100.0 * static_cast<double>(far) / pixels, refPath.c_str());
    }
    stbi_image_free(ref);
}

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The window and renderer both frame benchmarks draw with; false (and the benchmark skipped) when
// no OpenGL context can be had.
bool OpenRenderer(benchmark::State& state, sdl::Window& window, gl::SceneRenderer& renderer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetConsoleLogging(false);
    sdl::WindowConfig config;
    config.width = kW;
    config.height = kH;
    if (!window.Open(config)) {
        state.SkipWithError("no OpenGL window");
        return false;
    }
    if (!renderer.Init()) {
        state.SkipWithError("renderer did not start");
        return false;
    }
    if (std::getenv("BRICK_BENCH_NO_SHADOWS")) renderer.SetShadows(false);
    if (std::getenv("BRICK_BENCH_SMALL_SHADOWS")) renderer.SetShadowMapSize(1024);
    if (const char* s = std::getenv("BRICK_BENCH_RENDER_SCALE")) renderer.SetRenderScale(std::strtof(s, nullptr));
    return true;
}

// Frames split into simulation and drawing, with their medians and 99th percentiles.
void MeasureFrames(benchmark::State& state, test::OwnedWorld& world, sdl::Window& window, gl::SceneRenderer& renderer) {
    for (int i = 0; i < 10; ++i) {  // warm up: uploads, shadow map, font texture
        world.Step(1.0f / 60.0f);
        renderer.Render(world, kW, kH);
        renderer.Finish();
    }
    std::vector<double> sim, draw;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        world.Step(1.0f / 60.0f);
        auto t1 = std::chrono::steady_clock::now();
        renderer.Render(world, kW, kH);
        renderer.Finish();  // the software renderer works in threads: count the whole frame
        auto t2 = std::chrono::steady_clock::now();
        sim.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        window.SwapBuffers();
    }
    // Every thread of the process (the software rasteriser's too): steadier than wall time on a
    // busy machine.
    state.counters["process_cpu_ms_per_frame"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(sim.size());
    state.counters["sim_median_ms"] = Percentile(sim, 0.5);
    state.counters["sim_p99_ms"] = Percentile(sim, 0.99);
    state.counters["render_median_ms"] = Percentile(draw, 0.5);
    state.counters["render_p99_ms"] = Percentile(draw, 0.99);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["mesh_instances"] = renderer.stats().meshInstances;
    state.counters["particles"] = renderer.stats().particles;
    state.counters["ui_quads"] = renderer.stats().uiQuads;
    state.counters["static_shadow_redraws"] = renderer.staticShadowRedraws();
    state.counters["static_shadow_tile_redraws"] = renderer.staticShadowTileRedraws();
}

void BM_LargeArenaFrame(benchmark::State& state) {
    sdl::Window window;
    gl::SceneRenderer renderer;
    if (!OpenRenderer(state, window, renderer)) return;
    app::RegisterAllTypes();
    test::OwnedWorld world;
    Arena arena;
    arena.Build(world);
    MeasureFrames(state, world, window, renderer);
    ShootAndCompare(renderer, "arena");
}
BENCHMARK(BM_LargeArenaFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// The largest shipped level (the four-island star) in play, from the real content and UI.
void BM_LargestShippedLevelFrame(benchmark::State& state) {
    sdl::Window window;
    gl::SceneRenderer renderer;
    if (!OpenRenderer(state, window, renderer)) return;
    std::string profile = (std::filesystem::temp_directory_path() / "render-bench-XXXXXX").string();
    if (!mkdtemp(profile.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Profile::SetFolder(profile);
    app::RegisterAllTypes();
    {
        test::OwnedWorld world;
        Prefs::SetInt("Level", 7);
        SceneManager::Get().LoadSceneNow("ManagerScene");
        world.RunUntil([&] { return world.FindScene("Level08") && !world.FindScene("LevelLoaderScene"); }, 5);
        Tandrix::Managers::Events::Vector3Args touch;
        Tandrix::Managers::Events::EventRunner::HoldStart(&touch);
        world.RunSeconds(3.0f);
        MeasureFrames(state, world, window, renderer);
        ShootAndCompare(renderer, "level08");
    }
    Profile::ClearFolder();
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
}
BENCHMARK(BM_LargestShippedLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

struct PlayedFrames {
    double median = 0, p95 = 0;
    bool measured = false;
};
PlayedFrames gPlayed[2];  // shadows off, on
gl::PassTimes gPasses[2];  // shadows off, on: each pass's drawing finished before the next

// The largest shipped level with the autopilot in the player's seat: each iteration is one whole
// frame as the window plays it (scripted input, simulation, drawing finished, swap), in wall time.
// Arg 1: shadows on, 0: off, both at full quality; 2: as the window plays it by default, with
// the quality governor choosing the shadow map and the 3D scale for 60 frames a second; 3 and 4:
// shadows on and off with each pass timed on its own (slower frames: the passes are not
// overlapped), for where the time goes.
void BM_LargestLevelAutopilotFrame(benchmark::State& state) {
    const bool passes = state.range(0) >= 3;
    const bool shadows = state.range(0) == 1 || state.range(0) == 2 || state.range(0) == 3, adaptive = state.range(0) == 2;
    sdl::Window window;
    gl::SceneRenderer renderer;
    if (!OpenRenderer(state, window, renderer)) return;
    renderer.SetShadows(shadows);
    if (adaptive) renderer.EnableAdaptiveQuality(1000.0f / 60.0f, true);
    std::string profile = (std::filesystem::temp_directory_path() / "render-bench-XXXXXX").string();
    if (!mkdtemp(profile.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Profile::SetFolder(profile);
    app::RegisterAllTypes();
    std::vector<double> frames;
    {
        test::OwnedWorld world;
        world.random().InitState(1);
        Prefs::SetInt("Level", 7);
        SceneManager::Get().LoadSceneNow("ManagerScene");
        app::Options options;
        options.levels = 1;
        app::HeadlessSession session(world, options);
        for (int f = 0; f < 60 * 20 && !(world.FindScene("Level08") && !world.FindScene("LevelLoaderScene")); ++f)
            session.Step();
        // Into the play: the first touch, pools filled, the first plans made.
        for (int f = 0; f < 120; ++f) {
            auto t0 = std::chrono::steady_clock::now();
            session.Step();
            renderer.Render(world, kW, kH);
            renderer.Finish();
            window.SwapBuffers();
            renderer.ReportFrameTime(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        renderer.SetPassTiming(passes);
        const double cpuBefore = ProcessCpuMs();
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            session.Step();
            renderer.Render(world, kW, kH);
            renderer.Finish();
            window.SwapBuffers();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.SetIterationTime(s);
            frames.push_back(s * 1000.0);
            renderer.ReportFrameTime(static_cast<float>(s * 1000.0));
        }
        // Every thread's CPU time (the rasteriser's too): on a machine shared with other work it
        // moves less than wall time, so it is the steadier figure to compare builds by.
        state.counters["process_cpu_ms_per_frame"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(std::max<size_t>(frames.size(), 1));
        const char* names[5] = {"autopilot-shadows-off", "autopilot-shadows-on", "autopilot-automatic",
                                "autopilot-passes-on", "autopilot-passes-off"};
        ShootAndCompare(renderer, names[state.range(0)]);
        state.counters["static_shadow_redraws"] = renderer.staticShadowRedraws();
    state.counters["static_shadow_tile_redraws"] = renderer.staticShadowTileRedraws();
        state.counters["mesh_instances"] = renderer.stats().meshInstances;
        world.Quit();
    }
    Profile::ClearFolder();
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
    state.counters["frame_median_ms"] = Percentile(frames, 0.5);
    state.counters["frame_p95_ms"] = Percentile(frames, 0.95);
    if (passes) {
        const gl::PassTimes& t = renderer.passTimes();
        for (int p = 0; p < gl::PassTimes::kCount; ++p)
            state.counters[std::string("pass_") + gl::PassTimes::Name(p) + "_ms"] = t.ms[p] / std::max(t.frames, 1);
        gPasses[shadows ? 1 : 0] = t;
        state.SetLabel(shadows ? "passes timed, shadows on" : "passes timed, shadows off");
        return;
    }
    if (adaptive) {
        state.counters["render_scale"] = renderer.renderScale();
        state.counters["shadow_map"] = renderer.shadowMapSize();
        state.SetLabel("automatic quality");
        return;
    }
    PlayedFrames& out = gPlayed[shadows ? 1 : 0];
    out.median = Percentile(frames, 0.5);
    out.p95 = Percentile(frames, 0.95);
    out.measured = true;
    state.SetLabel(shadows ? "shadows on" : "shadows off");
}
BENCHMARK(BM_LargestLevelAutopilotFrame)->Arg(1)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gPlayed[1].measured) {
        std::printf("goal: window frame median ms, Level08 1280x720 shadows on %.2f vs 8\n", gPlayed[1].median);
        std::printf("goal: window frame p95 ms, Level08 1280x720 shadows on %.2f vs 12\n", gPlayed[1].p95);
    }
    if (gPlayed[0].measured)
        std::printf("goal: window frame median ms, Level08 1280x720 shadows off %.2f vs 6\n", gPlayed[0].median);
    for (int on = 1; on >= 0; --on) {
        const gl::PassTimes& t = gPasses[on];
        if (!t.frames) continue;
        std::printf("passes, Level08 1280x720 shadows %s, ms a frame:", on ? "on" : "off");
        for (int p = 0; p < gl::PassTimes::kCount; ++p) std::printf(" %s %.2f", gl::PassTimes::Name(p), t.ms[p] / t.frames);
        std::printf("\n");
    }
    return 0;
}
