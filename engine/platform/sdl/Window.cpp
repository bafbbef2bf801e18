/*
 * Owns the SDL window, its OpenGL context and one gamepad, and translates SDL events into
 * InputState calls and window callbacks. Open creates everything in dependency order and Close
 * undoes it in reverse; between them PumpEvents drains the event queue and keeps the cached state
 * in Impl current, which the getters, steering() and safeArea() then read. Positions leave here in
 * drawable pixels with y up, whereas SDL reports window points with y down. The windowed size and
 * place are tracked apart from the current size, so that they survive a spell in fullscreen.
 */
#include "engine/platform/sdl/Window.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/sdl/InputMapping.h"

namespace engine::sdl {
namespace {

// South is also a real answer, so a caller has to test known before using the result. Buttons are
// named by position: SDL's A is the bottom one, hence South.
GamepadButton ButtonFrom(int b, bool& known) {
    known = true;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        default:
            known = false;
            return GamepadButton::South;
    }
}

}  // namespace

// The SDL handles and cached window and input state. A null window, context or pad means that it
// is not open, and the methods of Window test for that.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_GameController* pad = nullptr;
    // The instance id of the open pad, which removal events carry; it differs from the device
    // index used to open it.
    SDL_JoystickID padId = -1;
    bool sdlStarted = false;
    bool fullscreen = false, focused = true, minimized = false;
    // Last known size and place while windowed, the place being the frame's corner. They are what
    // leaving fullscreen goes back to.
    int windowedW = 1280, windowedH = 720;
    int windowedX = 0, windowedY = 0;
    int drawableW = 1280, drawableH = 720;
    float dpi = 96;
    // Keys held now, indexed by Key. Kept here besides InputState so that steering() can look up
    // whatever keys its caller passes.
    bool held[static_cast<int>(Key::Count)] = {};
    // Raw axis values as SDL sent them, before dead zone and y flip.
    int16_t stickX = 0, stickY = 0;
    bool dpad[4] = {};  // up, down, left, right: steer like the arrows

    // Needs an open window. Refreshes the drawable size, at least 1 by 1, and the windowed size
    // and place when they apply.
    void UpdateSizes() {
        SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
        if (drawableW < 1) drawableW = 1;
        if (drawableH < 1) drawableH = 1;
        // Only a window that is windowed tells its windowed size and place.
        if (!fullscreen && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
            SDL_GetWindowSize(window, &windowedW, &windowedH);
            int x = 0, y = 0;
            SDL_GetWindowPosition(window, &x, &y);
            Place(x, y);
        }
    }
    // SDL reports where the inside of the window is but places a new window by its frame: the
    // frame's corner is what is kept, or the window would creep down by its title bar every run.
    void Place(int x, int y) {
        // When SDL cannot tell the borders, they count as zero and the inside corner is stored as
        // it is. With a title bar of 30 and a left border of 2, an inside corner at (100, 130) is
        // stored as (98, 100).
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
        windowedX = x - left;
        windowedY = y - top;
    }
    // The range test keeps the index inside the array; a direction bound to Key::None reads as not
    // held.
    bool Held(Key k) const { return k != Key::None && k < Key::Count && held[static_cast<int>(k)]; }
#ifdef __EMSCRIPTEN__
    // The page's canvas fills the page (CSS); its drawing buffer follows the CSS size times the
    // device pixel ratio, capped: phones with 3x screens would spend most of a frame on pixels.
    static constexpr double kMaxPixelRatio = 2.0;
    float safeInsets[4] = {};  // top, right, bottom, left in drawable pixels
    // Forces one reading of the insets even when the canvas already has the right size at the
    // first call.
    bool insetsRead = false;

    void FitCanvas() {
        double cssW = 0, cssH = 0;
        if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
        // A page of 400 by 800 CSS pixels on a 3x screen gets ratio 2 and so a buffer of 800 by
        // 1600.
        double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
        int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
        int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
        int cw = 0, ch = 0;
        emscripten_get_canvas_element_size("#canvas", &cw, &ch);
        // This runs on every PumpEvents, so the usual case of an unchanged size ends here without
        // touching the canvas.
        if (cw == w && ch == h && insetsRead) return;
        if (cw != w || ch != h) emscripten_set_canvas_element_size("#canvas", w, h);
        // The insets come in CSS pixels from the page (app/web/pre.js); they change with the
        // size (an orientation change), so they are read again only then.
        insetsRead = true;
        // A page without the function gives 0 for each side. The ratio turns CSS pixels into
        // drawable pixels, the unit safeArea() works in.
        for (int i = 0; i < 4; ++i)
            safeInsets[i] = static_cast<float>(
                EM_ASM_DOUBLE({ return Module["brickSafeInsets"] ? Module["brickSafeInsets"]()[$0] : 0; }, i) * ratio);
    }
#endif

    // Window points to drawable pixels with y up.
    Vector2 ToScreen(float x, float y) const {
        // Points and pixels differ on high-DPI displays. In a 640 by 360 window with a 1280 by 720
        // drawable, the point (100, 50) becomes (200, 620).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        float sx = static_cast<float>(drawableW) / static_cast<float>(ww > 0 ? ww : 1);
        float sy = static_cast<float>(drawableH) / static_cast<float>(wh > 0 ? wh : 1);
        return {x * sx, static_cast<float>(drawableH) - y * sy};
    }
    void OpenPad(int index) {
        // One pad at a time: while one is open, further ones are ignored, as are joysticks without
        // a controller mapping. index is SDL's device index.
        if (pad || !SDL_IsGameController(index)) return;
        pad = SDL_GameControllerOpen(index);
        if (!pad) return;
        padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        Log(std::string("input: gamepad '") +
            (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?") + "' connected");
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() {
    Close();
}

// Returns true without applying config when a window is already open. On failure the reason is
// logged and what was started is shut down again, so Open can be tried again.
bool Window::Open(const WindowConfig& config) {
    Impl& d = *impl_;
    if (d.window) return true;
    // Hints go before the initialisation that reads them. The first keeps SDL from installing
    // handlers that turn SIGINT and SIGTERM into SDL_QUIT; the second drops gamepad input while
    // the window is in the background.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError(std::string("window: cannot start SDL video (") + SDL_GetError() +
                 "); without a display set SDL_VIDEODRIVER=offscreen");
        return false;
    }
    d.sdlStarted = true;
    // A failure here is only logged: the game can be played without a gamepad.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log(std::string("input: gamepads unavailable (") + SDL_GetError() + ")");
#ifdef __EMSCRIPTEN__
    // WebGL 2 (OpenGL ES 3.0); the canvas's pixel ratio is ours to choose (FitCanvas).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#else
    // The GL attributes have to be set before the window is created, since SDL picks the pixel
    // format and context from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (config.positioned) {
        // A remembered place on a monitor that is gone would open the window out of sight: the
        // title bar (the top 32 points of the window) must lie on some display.
        bool visible = false;
        for (int i = 0; i < SDL_GetNumVideoDisplays() && !visible; ++i) {
            SDL_Rect b{};
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            SDL_Rect title{config.x, config.y, config.width, 32}, overlap{};
            // At least 64 points of the title bar's width must show on one display. On a single
            // 1920 wide display, a window at x = 1800 shows 120 and keeps its place; at x = 1880
            // it shows 40 and is centred.
            visible = SDL_IntersectRect(&b, &title, &overlap) && overlap.w >= 64;
        }
        if (visible) {
            x = config.x;
            y = config.y;
        } else {
            Log("window: the remembered position " + std::to_string(config.x) + "," +
                std::to_string(config.y) + " is on no display; centring the window");
        }
    }
    d.window = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, flags);
    if (!d.window) {
        LogError(std::string("window: cannot open a window (") + SDL_GetError() + ")");
        // Close copes with a half-finished Open, as it tests each handle before releasing it.
        Close();
        return false;
    }
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) {
        LogError(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(d.window, d.context);
#ifdef __EMSCRIPTEN__
    d.FitCanvas();  // the browser paces the frames itself; there is no swap interval to set
#else
    SDL_SetWindowMinimumSize(d.window, kMinWindowWidth, kMinWindowHeight);
    // Has to follow the context's creation: SetSwapInterval does nothing without one.
    SetSwapInterval(config.vsync ? 1 : 0);
#endif
    // Set before UpdateSizes, which reads it to decide whether the window's size counts as the
    // windowed one.
    d.fullscreen = config.fullscreen;
    d.windowedW = config.width;
    d.windowedH = config.height;
    d.UpdateSizes();
    // For a fullscreen start these configured values stay as the size and place to come back to.
    // For a windowed start the second UpdateSizes replaces them with what SDL really gave, which a
    // window manager may have changed.
    d.windowedW = config.width;
    d.windowedH = config.height;
    d.windowedX = x == SDL_WINDOWPOS_CENTERED ? 0 : x;
    d.windowedY = y == SDL_WINDOWPOS_CENTERED ? 0 : y;
    if (!config.fullscreen) d.UpdateSizes();
    float ddpi = 0;
    // When the display does not tell its DPI, the default of 96 stays.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(d.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        d.dpi = ddpi;
    // Picks up a pad that is already plugged in; OpenPad keeps the first that opens.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) d.OpenPad(i);
    return true;
}

// The context goes before its window, and the subsystems last. Handles are nulled as they are
// released, so a second call, such as the destructor's after an explicit Close, does nothing.
void Window::Close() {
    Impl& d = *impl_;
    if (d.pad) SDL_GameControllerClose(d.pad);
    d.pad = nullptr;
    if (d.context) SDL_GL_DeleteContext(d.context);
    d.context = nullptr;
    if (d.window) SDL_DestroyWindow(d.window);
    d.window = nullptr;
    if (d.sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    d.sdlStarted = false;
}

bool Window::isOpen() const {
    return impl_->window != nullptr;
}

void Window::SetTitle(const std::string& title) {
    if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

// Acts on the current context; a call before Open has no effect.
void Window::SetSwapInterval(int interval) {
#ifdef __EMSCRIPTEN__
    (void)interval;  // a page draws once per display refresh; SDL would retime the main loop
#else
    if (impl_->context) SDL_GL_SetSwapInterval(interval);
#endif
}

void Window::SwapBuffers() {
    if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

// The cached size in pixels, as of the last UpdateSizes; this can be larger than the window's size
// in points.
int Window::drawableWidth() const {
    return impl_->drawableW;
}
int Window::drawableHeight() const {
    return impl_->drawableH;
}
// While fullscreen, this and the three getters below keep the last windowed values.
int Window::windowedWidth() const {
    return impl_->windowedW;
}
int Window::windowedHeight() const {
    return impl_->windowedH;
}
int Window::windowedX() const {
    return impl_->windowedX;
}
int Window::windowedY() const {
    return impl_->windowedY;
}
bool Window::fullscreen() const {
    return impl_->fullscreen;
}
bool Window::focused() const {
    return impl_->focused;
}
bool Window::minimized() const {
    return impl_->minimized;
}
float Window::dpi() const {
    return impl_->dpi;
}
bool Window::gamepadOpen() const {
    return impl_->pad != nullptr;
}

void Window::SetFullscreen(bool on) {
    Impl& d = *impl_;
    // Asking for the current mode does nothing, so the callback below fires on real changes.
    if (!d.window || on == d.fullscreen) return;
    if (on) d.UpdateSizes();  // the windowed size and place, to come back to
    const int w = d.windowedW, h = d.windowedH, x = d.windowedX, y = d.windowedY;
    if (SDL_SetWindowFullscreen(d.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log(std::string("window: cannot switch fullscreen (") + SDL_GetError() + ")");
        return;
    }
    // Changed after SDL has agreed: a refused switch leaves the flag as it was and calls nobody.
    d.fullscreen = on;
    if (!on) {
        // Not every window manager gives the old size back (and without one nothing does).
        SDL_SetWindowSize(d.window, w, h);
        SDL_SetWindowPosition(d.window, x, y);
        d.windowedW = w;
        d.windowedH = h;
        d.windowedX = x;
        d.windowedY = y;
    }
    // Runs before the callback, so that a listener reading the drawable size sees the new one.
    d.UpdateSizes();
    if (onFullscreenChanged) onFullscreenChanged(on);
}

// Works from the state PumpEvents cached and not from InputState. The keys are the caller's
// choice, while the D-pad and left stick always steer; a key and the D-pad pressed the same way
// count once.
Vector2 Window::steering(Key left, Key right, Key up, Key down) const {
    const Impl& d = *impl_;
    Vector2 stick = StickVector(d.stickX, d.stickY);
    return SteeringAxes(d.Held(left) || d.dpad[2], d.Held(right) || d.dpad[3], d.Held(up) || d.dpad[0],
                        d.Held(down) || d.dpad[1], stick);
}

// False without a pad or when SDL cannot rumble it. Strengths of 0 to 1 become SDL's 16-bit range:
// 0.15 becomes 9830.
bool Window::PlayRumble(HapticPulse kind) {
    if (!impl_->pad) return false;
    Rumble r = RumbleFor(kind);
    return SDL_GameControllerRumble(impl_->pad, static_cast<Uint16>(r.low * 65535.0f),
                                    static_cast<Uint16>(r.high * 65535.0f),
                                    static_cast<Uint32>(r.milliseconds)) == 0;
}

// Empties the queue and returns false once a quit or close request was in it; the remaining events
// are still handled, and closing the window is left to the caller. Callbacks run from inside the
// loop.
bool Window::PumpEvents(InputState& input) {
    Impl& d = *impl_;
    bool keepOpen = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keepOpen = false;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        d.focused = false;
                        // The release of a key let go in another window may not arrive here, so
                        // held keys are dropped, or steering would go on by itself.
                        for (bool& h : d.held) h = false;
                        input.ScriptReleaseAll();
                        if (onFocusLost) onFocusLost();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        d.focused = true;
                        if (onFocusGained) onFocusGained();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        d.minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        d.minimized = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: {
                        // SDL can send both events for one resize. Comparing with the old drawable
                        // size makes onResized fire for the first and not again for the second.
                        int w = d.drawableW, h = d.drawableH;
                        d.UpdateSizes();
                        if ((w != d.drawableW || h != d.drawableH) && onResized)
                            onResized(d.drawableW, d.drawableH);
                        break;
                    }
                    case SDL_WINDOWEVENT_MOVED:
                        // Moves that belong to fullscreen are ignored, or they would overwrite the
                        // windowed place.
                        if (!d.fullscreen && !(SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN)) {
                            d.Place(e.window.data1, e.window.data2);
                            if (onMoved) onMoved(d.windowedX, d.windowedY);
                        }
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        keepOpen = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool pressed = e.type == SDL_KEYDOWN;
                const int sc = e.key.keysym.scancode;
                // F11 and Alt+Enter toggle fullscreen. Repeats are excluded, or holding the keys
                // would flip it back and forth, and the break keeps this press from reaching the
                // game as a Return.
                if (pressed && !e.key.repeat &&
                    (sc == SDL_SCANCODE_F11 || ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                                                (e.key.keysym.mod & KMOD_ALT)))) {
                    SetFullscreen(!d.fullscreen);
                    break;
                }
                Key k = KeyFromScancode(sc);
                if (k != Key::None) d.held[static_cast<int>(k)] = pressed;
                // Key repeats stop here: one physical press gives one ScriptKeyDown and one
                // onKeyDown.
                if (k == Key::None || e.key.repeat) break;
                if (pressed) {
                    // The input state is updated first, so the callback already finds the key down
                    // in it.
                    input.ScriptKeyDown(k);
                    if (onKeyDown) onKeyDown(k);
                } else {
                    input.ScriptKeyUp(k);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry touches
                input.ScriptPointerMove(
                    d.ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL also makes mouse events out of touches; without this test a tap would count
                // as a click and a touch.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                // The engine numbers left, right, middle as 0, 1, 2, while SDL puts the middle
                // button second. Other buttons give -1 and are dropped.
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
                if (b < 0) break;
                Vector2 p = d.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    input.ScriptPointerDown(b, p);
                else
                    input.ScriptPointerUp(b, p);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window with y down, so they scale straight
                // to the drawable: (0.25, 0.1) on 1280 by 720 becomes (320, 648).
                Vector2 p{e.tfinger.x * static_cast<float>(d.drawableW),
                          (1.0f - e.tfinger.y) * static_cast<float>(d.drawableH)};
                // SDL's finger id is a signed 64-bit value; the mask keeps 31 bits, which fit a
                // non-negative int. The same finger gets the same id in all three events.
                int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
                if (e.type == SDL_FINGERDOWN)
                    input.ScriptTouchBegin(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    input.ScriptTouchMove(id, p);
                else
                    input.ScriptTouchEnd(id);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (!d.pad) {
                    // In this event which is a device index, as OpenPad expects; in the removal
                    // event below it is an instance id, hence the comparison with padId.
                    d.OpenPad(e.cdevice.which);
                    if (d.pad) input.ScriptGamepadConnected(true);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (d.pad && e.cdevice.which == d.padId) {
                    SDL_GameControllerClose(d.pad);
                    d.pad = nullptr;
                    // An unplugged pad sends no centring or release events, so a stick or D-pad
                    // direction held at that moment is cleared by hand.
                    d.stickX = d.stickY = 0;
                    for (bool& b : d.dpad) b = false;
                    input.ScriptLeftStick({});
                    input.ScriptGamepadConnected(false);
                    Log("input: gamepad disconnected");
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                    (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? d.stickX : d.stickY) = e.caxis.value;
                    // A pad opened by Open() does not pass through the device-added branch above,
                    // which needs d.pad to be null, so stick movement reports the connection too.
                    input.ScriptGamepadConnected(true);
                    // Each event carries one axis, but the dead zone is radial and needs both, so
                    // the other comes from the stored value.
                    input.ScriptLeftStick(StickVector(d.stickX, d.stickY));
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool known = false;
                GamepadButton b = ButtonFrom(e.cbutton.button, known);
                if (!known) break;
                const bool pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
                // Needs the D-pad values to be the last four of GamepadButton, in the order up,
                // down, left, right that dpad uses.
                if (b >= GamepadButton::DPadUp)
                    d.dpad[static_cast<int>(b) - static_cast<int>(GamepadButton::DPadUp)] = pressed;
                if (pressed)
                    input.ScriptGamepadButtonDown(b);
                else
                    input.ScriptGamepadButtonUp(b);
                break;
            }
            default:
                break;
        }
    }
#ifdef __EMSCRIPTEN__
    // After SDL's own handling of a page resize (which sizes the canvas at one pixel per CSS
    // pixel), the drawing buffer takes the capped pixel ratio again.
    int w = d.drawableW, h = d.drawableH;
    // Runs on every call, with or without events. UpdateSizes follows to pick up the new buffer
    // size, and onResized fires if that changed.
    d.FitCanvas();
    d.UpdateSizes();
    if ((w != d.drawableW || h != d.drawableH) && onResized) onResized(d.drawableW, d.drawableH);
#endif
    return keepOpen;
}

// The part of the drawable clear of the insets, in pixels from the bottom left corner. A drawable
// of 800 by 1600 with insets of 94 at the top and 68 at the bottom gives {0, 68, 800, 1438}. Width
// and height stay at least 1, even when the insets would use up the whole size.
Rect Window::safeArea() const {
    const Impl& d = *impl_;
    float top = 0, right = 0, bottom = 0, left = 0;
#ifdef __EMSCRIPTEN__
    top = d.safeInsets[0];
    right = d.safeInsets[1];
    bottom = d.safeInsets[2];
    left = d.safeInsets[3];
#endif
    const float w = static_cast<float>(d.drawableW), h = static_cast<float>(d.drawableH);
    return {left, bottom, std::max(1.0f, w - left - right), std::max(1.0f, h - top - bottom)};
}

// Tells whether the platform can report insets at all; on the web it is true even when all four
// are zero.
bool Window::hasInsets() const {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

}  // namespace engine::sdl
