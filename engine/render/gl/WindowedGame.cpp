/*
 * Plays a World in an SDL window. RunWindowed opens a WindowedSession, calls Frame until it
 * returns false, then Finish; a loop driven by the platform makes the same calls itself. Frame and
 * Finish refuse to work until Open has succeeded. The state shared by these calls sits in Impl,
 * which the window, display and haptics callbacks capture by reference. Window geometry goes both
 * ways through PrefsStore: ConfigFrom reads it at the start and Remember writes it back as it
 * changes.
 */
#include "engine/render/gl/WindowedGame.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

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

// Later sources override earlier ones: the options' defaults, then the stored values, then what
// was asked for explicitly. A null prefs skips the middle step.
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
        // One key is enough to try the pair. The absent one reads as 0, and both must be in range,
        // so a stored width is not combined with a default height.
        if (prefs->HasKey(kWidthKey) || prefs->HasKey(kHeightKey)) {
            if (w >= sdl::kMinWindowWidth && w <= kMaxSize && h >= sdl::kMinWindowHeight && h <= kMaxSize) {
                c.width = w;
                c.height = h;
            } else {
                Log("window: stored size " + std::to_string(w) + "x" + std::to_string(h) +
                    " is not usable; opening at " + std::to_string(c.width) + "x" + std::to_string(c.height));
            }
        }
        // A position has no number that could mean "absent", since coordinates left of or above
        // the main display are negative. The stored types are tested instead, and both must be
        // present.
        if (prefs->TypeOf(kXKey) == PrefType::Int && prefs->TypeOf(kYKey) == PrefType::Int) {
            c.positioned = true;
            c.x = prefs->GetInt(kXKey);
            c.y = prefs->GetInt(kYKey);
        }
    }
    // A size counts as requested only with both parts: 800 x 0 leaves the size chosen above.
    if (o.requestedWidth > 0 && o.requestedHeight > 0) {
        c.width = o.requestedWidth;
        c.height = o.requestedHeight;
    }
    // An explicit false also wins, forcing a window although fullscreen is stored.
    if (o.requestedFullscreen) c.fullscreen = *o.requestedFullscreen;
    return c;
}

// Runs on every move, resize and fullscreen change, so it writes only the values that differ from
// the stored ones.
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

// Takes the element at the rank rounded down: for 10 values and q = 0.95, 0.95 * 9 = 8.55 gives
// index 8, the ninth smallest. It reorders v, which does not disturb a later call on the same
// list.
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

#ifdef __EMSCRIPTEN__
// The session the page's brick_screenshot reaches.
WindowedSession*& PageSession() {
    static WindowedSession* session = nullptr;
    return session;
}
#endif

}  // namespace

float StoredRenderScale(PrefsStore* prefs) {
    if (!prefs || !prefs->HasKey(kRenderScaleKey)) return 0;
    // The fallback of -1 fails the test below, so it cannot pass for 0, which means automatic.
    float s = prefs->GetFloat(kRenderScaleKey, -1.0f);
    if (s == 0 || (s >= SceneRenderer::kMinRenderScale && s <= 1.0f)) return s;
    Log("window: stored RenderScale is not usable (0 for automatic, or " + Fixed(SceneRenderer::kMinRenderScale, 2) +
        " to 1); following the frame budget");
    return 0;
}

// Lives on the heap at one address for the whole session, which the callbacks that capture it rely
// on.
struct WindowedSession::Impl {
    World& world;
    const WindowOptions& options;
    PrefsStore* prefs = nullptr;
    DisplaySettings* display = nullptr;
    KeyBindings* keys = nullptr;
    // Declared before the renderer because members are destroyed in reverse order: the renderer
    // goes first, while the window still exists.
    sdl::Window window;
    SceneRenderer renderer;
    RenderScene* renderScene = nullptr;
    Haptics* haptics = nullptr;
    InputState* input = nullptr;
    EventSystem* events = nullptr;
    InputState ignored;  // what the devices say while a replay plays
    bool opened = false, audioOpen = false;
    // frames is the number to play, or -1 for no limit; frame counts those completed; rc is what
    // Finish returns.
    int frames = -1, frame = 0, rc = 0;
    float scale = 0;
    double frequency = 1;
    Uint64 last = 0;
    // The next frame's due time in seconds on the performance counter's clock, whereas last holds
    // raw ticks.
    double nextFrame = 0;
    std::vector<FloatingJoystick*> joysticks;
    std::vector<float> frameTimes;
    Vector2 lastAxes;
    Rect safeArea;
    std::string requestedShot;

    Impl(World& w, const WindowOptions& o) : world(w), options(o) {}
};

WindowedSession::WindowedSession(World& world, const WindowOptions& options)
    : impl_(std::make_unique<Impl>(world, options)) {}
WindowedSession::~WindowedSession() = default;

// The window comes before the renderer, which needs its GL context. opened is set only at the end,
// so after a failure Frame returns false and Finish returns 1.
bool WindowedSession::Open() {
    Impl& d = *impl_;
    const WindowOptions& options = d.options;
    World& world = d.world;
    d.prefs = options.rememberWindow ? &world.GetSystem<PrefsStore>() : nullptr;
    d.display = &world.GetSystem<DisplaySettings>();
    d.keys = &world.GetSystem<KeyBindings>();
    if (!d.window.Open(ConfigFrom(d.prefs, *d.display, options))) return false;
    if (!d.renderer.Init()) return false;
    d.renderer.SetShadows(options.shadows);
    d.scale = options.renderScale >= 0 ? options.renderScale : StoredRenderScale(d.prefs);
    if (options.fixedFrameTime > 0) {
        // Pictures and benchmarks are reproducible: nothing follows the machine's speed.
        d.renderer.SetRenderScale(d.scale > 0 ? d.scale : 1.0f);
    } else {
        if (d.scale > 0) d.renderer.SetRenderScale(d.scale);
        int rate = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        // The budget is in milliseconds: 60 frames a second give about 16.7, 30 give 33.3. The
        // flag is true only when the scale is 0, so a chosen scale stays fixed.
        d.renderer.EnableAdaptiveQuality(1000.0f / static_cast<float>(rate), d.scale == 0);
    }
    d.renderScene = &RenderScene::Get(world);
    // Room for 65536 frames, about 18 minutes at 60 a second, before the list has to reallocate
    // during a measurement.
    if (options.frameStats) d.frameTimes.reserve(1 << 16);

    if (options.openAudio) {
        world.GetSystem<AudioSystem>().OpenDevice();  // silence when there is no sound card
        d.audioOpen = true;
    }
    d.haptics = &world.GetSystem<Haptics>();
    d.haptics->SetBackend([&d](HapticPulse p) { d.window.PlayRumble(p); });
    d.input = &world.GetSystem<InputState>();
    d.events = &world.GetSystem<EventSystem>();
    d.events->SetDpi(d.window.dpi());

    // A replay brings its own key presses and focus losses.
    d.window.onKeyDown = [&d](Key k) {
        if (d.options.onKeyDown && d.options.deviceInput) d.options.onKeyDown(k);
    };
    d.window.onFocusLost = [&d] {
        if (d.options.onFocusLost && d.options.deviceInput) d.options.onFocusLost();
    };
    d.window.onResized = [&d](int, int) { Remember(d.prefs, *d.display, d.window); };
    d.window.onMoved = [&d](int, int) { Remember(d.prefs, *d.display, d.window); };
    d.window.onFullscreenChanged = [&d](bool) { Remember(d.prefs, *d.display, d.window); };
    d.display->applyFullscreen = [&d](bool on) { d.window.SetFullscreen(on); };
    d.display->applyVsync = [&d](bool on) {
        // Keeps the rule from ConfigFrom when the setting is changed during a run: no vsync on a
        // fixed frame time.
        if (d.options.fixedFrameTime <= 0) d.window.SetSwapInterval(on ? 1 : 0);
    };
    Remember(d.prefs, *d.display, d.window);

    // An explicit count wins, even 0, which makes the first Frame return false.
    d.frames = options.frames >= 0 ? options.frames : (options.screenshotPath.empty() ? -1 : 90);
    d.frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The clock starts after the loading above, so the first step does not receive that time as a
    // huge delta.
    d.last = SDL_GetPerformanceCounter();
    d.nextFrame = static_cast<double>(d.last) / d.frequency;
    d.opened = true;
#ifdef __EMSCRIPTEN__
    PageSession() = this;
#endif
    return true;
}

// A closed window, a quitting world or a used-up frame count ends the run before anything is
// stepped. When afterStep ends it, that frame is still drawn, swapped and counted.
bool WindowedSession::Frame(bool paced) {
    Impl& d = *impl_;
    const WindowOptions& options = d.options;
    World& world = d.world;
    if (!d.opened || (d.frames >= 0 && d.frame >= d.frames)) return false;
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    // Without device input the events are still pumped, into a spare state, so the window can
    // close.
    if (!d.window.PumpEvents(options.deviceInput ? *d.input : d.ignored)) return false;
    if (world.quitting()) return false;

    KeyBindings& keys = *d.keys;
    Vector2 axes = options.deviceInput ? d.window.steering(keys.KeyFor("Left"), keys.KeyFor("Right"),
                                                           keys.KeyFor("Up"), keys.KeyFor("Down"))
                                       : Vector2{};
    if (options.filterSteering) axes = options.filterSteering(axes);
    // Zero axes are passed on once after a non-zero frame, so joysticks let go; further idle
    // frames skip the walk through the scenes.
    if (axes != d.lastAxes || axes != Vector2{}) {
        FeedJoysticks(world, axes, d.joysticks);
        if (options.onSteer) options.onSteer(axes);
        d.lastAxes = axes;
    }
    const int w = d.window.drawableWidth(), h = d.window.drawableHeight();
    if (d.events->screenWidth() != w || d.events->screenHeight() != h) d.events->SetResolution(w, h);
    if (d.window.hasInsets()) {
        Rect safe = d.window.safeArea();
        if (safe != d.safeArea) d.events->SetSafeArea(d.safeArea = safe);
    }

    Uint64 now = SDL_GetPerformanceCounter();
    // Measured from the same point in the previous frame, so it includes that frame's drawing,
    // swap and sleep.
    float real = static_cast<float>(static_cast<double>(now - d.last) / d.frequency);
    d.last = now;
    if (options.beforeStep) options.beforeStep();
    float dt = options.fixedFrameTime > 0 ? options.fixedFrameTime : real;
    if (options.filterFrameTime) dt = options.filterFrameTime(dt);
    world.Step(dt);
    const bool goOn = !options.afterStep || options.afterStep();

    if (!d.window.minimized()) d.renderer.Render(world, w, h);
    // With 90 frames this is frame 89. The picture is taken before the swap, after which the back
    // buffer's contents are undefined.
    if (!options.screenshotPath.empty() && d.frames >= 0 && d.frame == d.frames - 1)
        if (!d.renderer.SaveScreenshot(options.screenshotPath, w, h)) d.rc = 1;
    if (!d.requestedShot.empty()) {
        d.renderer.SaveScreenshot(d.requestedShot, w, h);
        d.requestedShot.clear();
    }
    // The frame's work ends when its drawing is done. Waiting for it also keeps a software
    // renderer from queueing frame after frame ahead of the screen (latency, and memory when
    // nothing else makes it wait), and leaves the swap only the wait for the display.
    if (!d.window.minimized()) d.renderer.Finish();
    const Uint64 workEnd = SDL_GetPerformanceCounter();
    d.window.SwapBuffers();
    // Leaves out the swap and the sleep, so waiting for the display does not count as load.
    const float workMs = static_cast<float>(static_cast<double>(workEnd - frameStart) * 1000.0 / d.frequency);
    d.renderScene->frameInfo().frameMs = workMs;
    // A minimised frame draws nothing, and its short time would make the renderer look quicker
    // than it is.
    if (!d.window.minimized()) d.renderer.ReportFrameTime(workMs);
    if (options.frameStats) d.frameTimes.push_back(workMs);
    ++d.frame;
    if (!goOn) return false;

    // Pace to the target frame rate (60 when none is set); minimised windows idle slowly.
    if (options.fixedFrameTime > 0 || !paced) return true;
    int target = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
    if (d.window.minimized()) target = std::min(target, 10);
    // Advances from the previous due time, not from now, so rounding in the sleep does not add up.
    // At 60 a frame that took 10 ms leaves about 6.7, and SDL_Delay gets 6.
    d.nextFrame += 1.0 / target;
    double t = static_cast<double>(SDL_GetPerformanceCounter()) / d.frequency;
    if (d.nextFrame < t - 0.25) d.nextFrame = t;  // fell far behind (a stall): do not race to catch up
    if (d.nextFrame > t) SDL_Delay(static_cast<Uint32>((d.nextFrame - t) * 1000.0));
    return true;
}

// Clears opened first, so a second call returns 1 and does nothing else.
int WindowedSession::Finish() {
    Impl& d = *impl_;
    if (!d.opened) return 1;
    d.opened = false;
#ifdef __EMSCRIPTEN__
    if (PageSession() == this) PageSession() = nullptr;
#endif
    const WindowOptions& options = d.options;
    if (!options.screenshotPath.empty() && d.frame < d.frames) Log("window: closed before the screenshot frame");
    if (options.frameStats) {
        const size_t n = d.frameTimes.size();
        const double median = Percentile(d.frameTimes, 0.5), p95 = Percentile(d.frameTimes, 0.95);
        Log("frame stats: " + std::to_string(n) + " frames, median " + Fixed(median, 2) + " ms, p95 " + Fixed(p95, 2) +
            " ms (3D at " + Fixed(d.renderer.renderScale() * 100.0, 0) + " %" +
            (d.scale == 0 && options.fixedFrameTime <= 0 ? " automatic" : "") + ", shadow map " +
            (options.shadows ? std::to_string(d.renderer.shadowMapSize()) : std::string("off")) + ")");
    }
    Remember(d.prefs, *d.display, d.window);
    // These hooks and the haptics backend belong to systems of the World, which outlives the
    // session; left in place they would refer to a destroyed Impl.
    d.display->applyFullscreen = {};
    d.display->applyVsync = {};
    d.haptics->SetBackend({});
    if (d.audioOpen) d.world.GetSystem<AudioSystem>().CloseDevice();
    return d.rc;
}

void WindowedSession::SetTitle(const std::string& title) {
    if (!title.empty()) impl_->window.SetTitle(title);
}

// Only notes the path; Frame writes the file after its next drawing. A second request before then
// replaces the first.
void WindowedSession::RequestScreenshot(const std::string& path) { impl_->requestedShot = path; }

#ifdef __EMSCRIPTEN__
// Called by the page (Module.ccall): 0 when there is no game window to draw from.
extern "C" EMSCRIPTEN_KEEPALIVE int brick_screenshot(const char* path) {
    if (!PageSession() || !path || !*path) return 0;
    PageSession()->RequestScreenshot(path);
    return 1;
}
#endif

int RunWindowed(World& world, const WindowOptions& options) {
    WindowedSession session(world, options);
    if (!session.Open()) return 1;
    while (session.Frame()) {
    }
    return session.Finish();
}

}  // namespace engine::gl
