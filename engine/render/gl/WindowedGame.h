#pragma once
// Window mode: plays a World in a desktop window on the real clock at its target frame rate.
//
// Each frame: window events (into the input state), the steering axes from the arrow keys and
// the gamepad's left stick handed to every on-screen FloatingJoystick (and to onSteer), one
// World::Step, the drawing, an optional screenshot, the buffer swap, then a sleep to the frame
// rate. The sound card is opened (silence when there is none) and haptic pulses rumble the
// gamepad. The window's size and place are kept in the stored settings ("WindowWidth",
// "WindowHeight", "WindowX", "WindowY"), fullscreen and vsync through DisplaySettings, and
// steering follows the KeyBindings.
//
// The 3D views' resolution: the stored float "RenderScale" (0 or absent: automatic, else a fixed
// fraction from 0.25 to 1 of the window's), unless the options set it. Automatic lowers it (and
// first the shadow map's size) while frames take longer than the target frame rate allows, and
// raises it again when they are quick; the UI is always drawn at the window's full size. Runs
// on a fixed frame time (pictures, benchmarks) keep full quality unless a scale is given.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

namespace engine {
class PrefsStore;
class World;
}

namespace engine::gl {

struct WindowOptions {
    std::string title = "Brick Isles";
    // Used when nothing is stored yet (window points).
    int width = 1280, height = 720;
    // Asked for on the command line: win over what is stored (0 / unset: not asked for).
    int requestedWidth = 0, requestedHeight = 0;
    std::optional<bool> requestedFullscreen;
    // Frames to play; -1 until the window closes (with a screenshot: 90).
    int frames = -1;
    // Written after the last frame is drawn ("" for none).
    std::string screenshotPath;
    // Above 0: every frame advances this many seconds instead of the real time that passed, and
    // frames are not paced (reproducible pictures and benchmarks).
    float fixedFrameTime = 0;
    bool rememberWindow = true;
    bool openAudio = true;
    // Shadow mapping costs a few milliseconds a frame on a software renderer.
    bool shadows = true;
    // The 3D views' resolution: below 0 from the stored "RenderScale", 0 automatic, else fixed.
    float renderScale = -1;
    // Logs the median and 95th percentile of the frames' work time when the window closes.
    bool frameStats = false;

    // The window lost focus: the app pauses the game the way the player would.
    std::function<void()> onFocusLost;
    // A key went down (Escape opens and closes the settings panel).
    std::function<void(Key)> onKeyDown;
    // Runs just before each World::Step (scripted players such as the autopilot).
    std::function<void()> beforeStep;
    // The arrow keys / left stick axes, every frame they are not zero and once when they return
    // to zero, for steering that does not go through a FloatingJoystick.
    std::function<void(Vector2)> onSteer;

    // Replays. Each frame's time and steering axes pass through these filters (a recording notes
    // them, a replay puts the recorded ones in their place); afterStep runs after each
    // World::Step and ends the loop by returning false; without deviceInput the keyboard, mouse,
    // touches and pads feed nothing to the world and onKeyDown / onFocusLost are not called (the
    // window still closes).
    std::function<float(float)> filterFrameTime;
    std::function<Vector2(Vector2)> filterSteering;
    std::function<bool()> afterStep;
    bool deviceInput = true;
};

// One windowed run, frame by frame, for loops the platform drives (RunMainLoop: the browser's
// animation frames). The world and the options must outlive it.
class WindowedSession {
public:
    WindowedSession(World& world, const WindowOptions& options);
    ~WindowedSession();
    WindowedSession(const WindowedSession&) = delete;
    WindowedSession& operator=(const WindowedSession&) = delete;

    // Opens the window, the renderer and the sound; false (logged) when it cannot.
    bool Open();
    // One frame: events, steering, World::Step, drawing, screenshot, swap and, unless `paced` is
    // false (the browser paces its own frames), the sleep to the frame rate. False once the
    // window closed, the world quits or the frames are played.
    bool Frame(bool paced = true);
    // Remembers the window and closes the sound; returns 0, or 1 when the screenshot could not
    // be written. The caller still owns the World and calls Quit on it afterwards, which
    // flushes the stored settings.
    int Finish();

    // The page or window title ("" keeps it).
    void SetTitle(const std::string& title);
    // Saves the next frame drawn as a PNG (logged when it cannot). In a browser the page asks
    // for it through brick_screenshot(path), the file landing in the page's memory file system.
    void RequestScreenshot(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs until the window closes or the frames are played. Returns 0, or 1 when no window could be
// opened or the screenshot could not be written (the reason is logged). The caller still owns
// the World and calls Quit on it afterwards, which flushes the stored settings.
int RunWindowed(World& world, const WindowOptions& options);

// The stored "RenderScale" as a window option: 0 (automatic) when absent; an unusable value is
// logged once and read as automatic.
float StoredRenderScale(PrefsStore* prefs);

}  // namespace engine::gl
