/*
 * Pure conversions from device values to engine input, with no state of their own. Stick values go
 * through StickAxis, then the radial dead zone in StickVector, and the resulting vector can be
 * added to the arrow keys in SteeringAxes. Y is flipped once, in StickVector, so everything after
 * it has y up.
 */
#include "engine/platform/sdl/InputMapping.h"

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Key KeyFromScancode(int sc) {
    // The three range tests need the letters, Alpha1 to Alpha9 and F1 to F12 to be consecutive in
    // Key. SDL puts the scancode of 0 after that of 9, so 0 has its own case below.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

// The clamp is for the one extra negative step: -32768 / 32767 is just below -1.
float StickAxis(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

Vector2 StickVector(int16_t rawX, int16_t rawY, float deadZone) {
    Vector2 v{StickAxis(rawX), -StickAxis(rawY)};
    float m = v.magnitude();
    // The second test keeps the division by m below from dividing by zero when deadZone is
    // negative.
    if (m <= deadZone || m <= 0) return {};
    // With a dead zone of 0.2, a deflection of 0.5 gives (0.5 - 0.2) / 0.8 = 0.375. A corner
    // deflection can be longer than 1, hence the min.
    float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
    return v * (scaled / m);
}

Vector2 SteeringAxes(bool left, bool right, bool up, bool down, Vector2 stick) {
    Vector2 v{static_cast<float>(right) - static_cast<float>(left), static_cast<float>(up) - static_cast<float>(down)};
    v += stick;
    // Each axis is clamped before the length: right and up held with the stick fully right gives
    // (2, 1), then (1, 1), then about (0.71, 0.71), the same diagonal as the keys alone.
    v.x = std::clamp(v.x, -1.0f, 1.0f);
    v.y = std::clamp(v.y, -1.0f, 1.0f);
    return Vector2::ClampMagnitude(v, 1.0f);
}

Vector2 SteeringAxes(const InputState& input) {
    return SteeringAxes(input.GetKey(Key::LeftArrow), input.GetKey(Key::RightArrow), input.GetKey(Key::UpArrow),
                        input.GetKey(Key::DownArrow), input.gamepadConnected() ? input.gamepadLeftStick() : Vector2{});
}

Rumble RumbleFor(HapticPulse kind) {
    switch (kind) {
        case HapticPulse::Light: return {0.15f, 0.35f, 40};
        case HapticPulse::Medium: return {0.35f, 0.55f, 70};
        case HapticPulse::Heavy: return {0.8f, 0.9f, 120};
        case HapticPulse::Success: return {0.3f, 0.7f, 220};
        case HapticPulse::Failure: return {0.9f, 0.4f, 320};
    }
    // Reached for a value outside the listed kinds: zero strength for zero milliseconds.
    return {};
}

}  // namespace engine::sdl
