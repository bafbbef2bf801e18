#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (resizable, high-DPI aware,
// desktop fullscreen on F11 and Alt+Enter), and the device input back end that turns SDL events
// into the InputState's queued events (keys, mouse, touches, one gamepad) with screen positions
// in drawable pixels from the bottom-left corner. Without a display, SDL_VIDEODRIVER=offscreen
// gives the same context through EGL.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"

namespace engine::sdl {

struct WindowConfig {
    std::string title = "Brick Isles";
    int width = 1280, height = 720;  // in window points (the drawable may be larger on high DPI)
    // Top-left corner on the desktop; centred when not given or no longer on any display.
    bool positioned = false;
    int x = 0, y = 0;
    bool fullscreen = false;
    bool vsync = false;
};

// The smallest window the UI still fits in.
inline constexpr int kMinWindowWidth = 320, kMinWindowHeight = 240;

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video and game controller parts and opens the window. False, with a log line
    // saying why (no display, no GL 3.3), when it cannot.
    bool Open(const WindowConfig& config);
    void Close();
    bool isOpen() const;

    // Handles every pending event. Input goes into `input` (applied at its next frame); window
    // events update the size, fullscreen and focus state and call the callbacks. Returns false
    // once the window was asked to close.
    bool PumpEvents(InputState& input);
    void SwapBuffers();
    // The window's title (in a browser, the page's title).
    void SetTitle(const std::string& title);
    void SetSwapInterval(int interval);

    int drawableWidth() const;
    int drawableHeight() const;
    // The size in window points while not fullscreen (what is remembered between runs).
    int windowedWidth() const;
    int windowedHeight() const;
    // The top-left corner while not fullscreen (what is remembered between runs).
    int windowedX() const;
    int windowedY() const;
    bool fullscreen() const;
    void SetFullscreen(bool on);
    bool focused() const;
    bool minimized() const;
    float dpi() const;
    // The part of the drawable free of notches and rounded corners, in drawable pixels from the
    // bottom-left corner. Only a page knows its insets (hasInsets); a desktop window is whole.
    Rect safeArea() const;
    bool hasInsets() const;

    // The four steering keys and the gamepad's left stick and D-pad as the devices have them now
    // (see SteeringAxes).
    Vector2 steering(Key left = Key::LeftArrow, Key right = Key::RightArrow, Key up = Key::UpArrow,
                     Key down = Key::DownArrow) const;
    bool gamepadOpen() const;
    // Plays a haptic pulse as gamepad rumble; false without a pad that can rumble.
    bool PlayRumble(HapticPulse kind);

    std::function<void()> onFocusLost;
    std::function<void()> onFocusGained;
    // Every key press (auto-repeats left out), after the input state has it queued.
    std::function<void(Key)> onKeyDown;
    std::function<void(int, int)> onResized;  // drawable pixels
    std::function<void(int, int)> onMoved;    // top-left corner in desktop points
    std::function<void(bool)> onFullscreenChanged;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
