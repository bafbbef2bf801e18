#include "engine/render/gl/WindowedGame.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/KeyBindings.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/RenderScene.h"
#include "engine/render/gl/SceneRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FloatingJoystick.h"

namespace engine::gl {
namespace {

constexpr const char* kWidthKey = "WindowWidth";
constexpr const char* kHeightKey = "WindowHeight";
constexpr const char* kXKey = "WindowX";
constexpr const char* kYKey = "WindowY";
constexpr int kMaxSize = 16384;
constexpr const char* kRenderScaleKey = "RenderScale";

sdl::WindowConfig ConfigFrom(PrefsStore* prefs, DisplaySettings& display, const WindowOptions& o) {
    sdl::WindowConfig c;
    c.title = o.title;
    c.width = o.width;
    c.height = o.height;
    c.fullscreen = display.fullscreen();
    // Reproducible pictures and benchmarks must not wait for the display.
    c.vsync = display.vsync() && o.fixedFrameTime <= 0;
    if (prefs) {
        int w = prefs->GetInt(kWidthKey, 0), h = prefs->GetInt(kHeightKey, 0);
        if (prefs->HasKey(kWidthKey) || prefs->HasKey(kHeightKey)) {
            if (w >= sdl::kMinWindowWidth && w <= kMaxSize && h >= sdl::kMinWindowHeight && h <= kMaxSize) {
                c.width = w;
                c.height = h;
            } else {
                Log("window: stored size " + std::to_string(w) + "x" + std::to_string(h) +
                    " is not usable; opening at " + std::to_string(c.width) + "x" + std::to_string(c.height));
            }
        }
        if (prefs->TypeOf(kXKey) == PrefType::Int && prefs->TypeOf(kYKey) == PrefType::Int) {
            c.positioned = true;
            c.x = prefs->GetInt(kXKey);
            c.y = prefs->GetInt(kYKey);
        }
    }
    if (o.requestedWidth > 0 && o.requestedHeight > 0) {
        c.width = o.requestedWidth;
        c.height = o.requestedHeight;
    }
    if (o.requestedFullscreen) c.fullscreen = *o.requestedFullscreen;
    return c;
}

void Remember(PrefsStore* prefs, DisplaySettings& display, const sdl::Window& w) {
    if (!prefs) return;
    display.NoteFullscreen(w.fullscreen());
    auto put = [prefs](const char* key, int value) {
        if (prefs->TypeOf(key) != PrefType::Int || prefs->GetInt(key) != value) prefs->SetInt(key, value);
    };
    put(kWidthKey, w.windowedWidth());
    put(kHeightKey, w.windowedHeight());
    put(kXKey, w.windowedX());
    put(kYKey, w.windowedY());
}

// Hands the axes to every active on-screen joystick; the list is reused between frames.
void FeedJoysticks(World& world, Vector2 axes, std::vector<FloatingJoystick*>& found) {
    found.clear();
    for (const auto& scene : world.scenes())
        scene->ForEachObject([&](SceneObject* o) {
            if (o->activeInHierarchy()) o->GetComponents(found);
        });
    for (FloatingJoystick* j : found) j->SetExternalInput(axes);
}

double Percentile(std::vector<float>& v, double q) {
    if (v.empty()) return 0;
    auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

float StoredRenderScale(PrefsStore* prefs) {
    if (!prefs || !prefs->HasKey(kRenderScaleKey)) return 0;
    float s = prefs->GetFloat(kRenderScaleKey, -1.0f);
    if (s == 0 || (s >= SceneRenderer::kMinRenderScale && s <= 1.0f)) return s;
    Log("window: stored RenderScale is not usable (0 for automatic, or " + Fixed(SceneRenderer::kMinRenderScale, 2) +
        " to 1); following the frame budget");
    return 0;
}

int RunWindowed(World& world, const WindowOptions& options) {
    PrefsStore* prefs = options.rememberWindow ? &world.GetSystem<PrefsStore>() : nullptr;
    DisplaySettings& display = world.GetSystem<DisplaySettings>();
    KeyBindings& keys = world.GetSystem<KeyBindings>();
    sdl::Window window;
    if (!window.Open(ConfigFrom(prefs, display, options))) return 1;
    SceneRenderer renderer;
    if (!renderer.Init()) return 1;
    renderer.SetShadows(options.shadows);
    const float scale = options.renderScale >= 0 ? options.renderScale : StoredRenderScale(prefs);
    if (options.fixedFrameTime > 0) {
        // Pictures and benchmarks are reproducible: nothing follows the machine's speed.
        renderer.SetRenderScale(scale > 0 ? scale : 1.0f);
    } else {
        if (scale > 0) renderer.SetRenderScale(scale);
        int rate = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        renderer.EnableAdaptiveQuality(1000.0f / static_cast<float>(rate), scale == 0);
    }
    RenderScene& renderScene = RenderScene::Get(world);
    std::vector<float> frameTimes;
    if (options.frameStats) frameTimes.reserve(1 << 16);

    if (options.openAudio) world.GetSystem<AudioSystem>().OpenDevice();
    Haptics& haptics = world.GetSystem<Haptics>();
    haptics.SetBackend([&window](HapticPulse p) { window.PlayRumble(p); });
    InputState& input = world.GetSystem<InputState>();
    EventSystem& events = world.GetSystem<EventSystem>();
    events.SetDpi(window.dpi());

    // A replay brings its own key presses and focus losses.
    window.onKeyDown = [&](Key k) {
        if (options.onKeyDown && options.deviceInput) options.onKeyDown(k);
    };
    window.onFocusLost = [&] {
        if (options.onFocusLost && options.deviceInput) options.onFocusLost();
    };
    window.onResized = [&](int, int) { Remember(prefs, display, window); };
    window.onMoved = [&](int, int) { Remember(prefs, display, window); };
    window.onFullscreenChanged = [&](bool) { Remember(prefs, display, window); };
    display.applyFullscreen = [&window](bool on) { window.SetFullscreen(on); };
    display.applyVsync = [&window, &options](bool on) {
        if (options.fixedFrameTime <= 0) window.SetSwapInterval(on ? 1 : 0);
    };
    Remember(prefs, display, window);

    const int frames = options.frames >= 0 ? options.frames : (options.screenshotPath.empty() ? -1 : 90);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double nextFrame = static_cast<double>(last) / frequency;
    std::vector<FloatingJoystick*> joysticks;
    Vector2 lastAxes;
    int rc = 0;

    InputState ignored;  // what the devices say while a replay plays
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!window.PumpEvents(options.deviceInput ? input : ignored)) break;
        if (world.quitting()) break;

        Vector2 axes = options.deviceInput ? window.steering(keys.KeyFor("Left"), keys.KeyFor("Right"),
                                                             keys.KeyFor("Up"), keys.KeyFor("Down"))
                                           : Vector2{};
        if (options.filterSteering) axes = options.filterSteering(axes);
        if (axes != lastAxes || axes != Vector2{}) {
            FeedJoysticks(world, axes, joysticks);
            if (options.onSteer) options.onSteer(axes);
            lastAxes = axes;
        }
        const int w = window.drawableWidth(), h = window.drawableHeight();
        if (events.screenWidth() != w || events.screenHeight() != h) events.SetResolution(w, h);

        Uint64 now = SDL_GetPerformanceCounter();
        float real = static_cast<float>(static_cast<double>(now - last) / frequency);
        last = now;
        if (options.beforeStep) options.beforeStep();
        float dt = options.fixedFrameTime > 0 ? options.fixedFrameTime : real;
        if (options.filterFrameTime) dt = options.filterFrameTime(dt);
        world.Step(dt);
        const bool goOn = !options.afterStep || options.afterStep();

        if (!window.minimized()) renderer.Render(world, w, h);
        if (!options.screenshotPath.empty() && frames >= 0 && frame == frames - 1)
            if (!renderer.SaveScreenshot(options.screenshotPath, w, h)) rc = 1;
        // The frame's work ends when its drawing is done. Waiting for it also keeps a software
        // renderer from queueing frame after frame ahead of the screen (latency, and memory when
        // nothing else makes it wait), and leaves the swap only the wait for the display.
        if (!window.minimized()) renderer.Finish();
        const Uint64 workEnd = SDL_GetPerformanceCounter();
        window.SwapBuffers();
        const float workMs = static_cast<float>(static_cast<double>(workEnd - frameStart) * 1000.0 / frequency);
        renderScene.frameInfo().frameMs = workMs;
        if (!window.minimized()) renderer.ReportFrameTime(workMs);
        if (options.frameStats) frameTimes.push_back(workMs);
        if (!goOn) break;

        // Pace to the target frame rate (60 when none is set); minimised windows idle slowly.
        if (options.fixedFrameTime > 0) continue;
        int target = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        if (window.minimized()) target = std::min(target, 10);
        nextFrame += 1.0 / target;
        double t = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        if (nextFrame < t - 0.25) nextFrame = t;  // fell far behind (a stall): do not race to catch up
        if (nextFrame > t) SDL_Delay(static_cast<Uint32>((nextFrame - t) * 1000.0));
    }
    if (!options.screenshotPath.empty() && frames < 0) Log("window: closed before the screenshot frame");
    if (options.frameStats) {
        const size_t n = frameTimes.size();
        const double median = Percentile(frameTimes, 0.5), p95 = Percentile(frameTimes, 0.95);
        Log("frame stats: " + std::to_string(n) + " frames, median " + Fixed(median, 2) + " ms, p95 " + Fixed(p95, 2) +
            " ms (3D at " + Fixed(renderer.renderScale() * 100.0, 0) + " %" +
            (scale == 0 && options.fixedFrameTime <= 0 ? " automatic" : "") + ", shadow map " +
            (options.shadows ? std::to_string(renderer.shadowMapSize()) : std::string("off")) + ")");
    }

    Remember(prefs, display, window);
    display.applyFullscreen = {};
    display.applyVsync = {};
    haptics.SetBackend({});
    if (options.openAudio) world.GetSystem<AudioSystem>().CloseDevice();
    return rc;
}

}  // namespace engine::gl
