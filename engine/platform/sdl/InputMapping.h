#pragma once
// How device input becomes the game's input: SDL key codes to engine keys, raw gamepad stick
// values to axes, and the steering axes that arrow keys and the left stick give the on-screen
// joystick (so the game's rules see one input whatever the device).

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"

namespace engine::sdl {

// Stick deflections shorter than this (as a fraction of full travel) read as zero.
inline constexpr float kStickDeadZone = 0.2f;

// The engine key for an SDL scancode (SDL_Scancode value); Key::None for keys the game ignores.
Key KeyFromScancode(int scancode);

// A raw stick axis (-32768..32767) as [-1, 1].
float StickAxis(int16_t raw);
// Both raw axes of a stick as a vector with y up (SDL's y grows downwards), with a radial dead
// zone rescaled so that movement starts smoothly at its edge, at most length 1.
Vector2 StickVector(int16_t rawX, int16_t rawY, float deadZone = kStickDeadZone);

// Arrow keys plus a stick, each axis in [-1, 1], the vector at most length 1.
Vector2 SteeringAxes(bool left, bool right, bool up, bool down, Vector2 stick);
// The same from this frame's input state (arrow keys held, gamepad left stick).
Vector2 SteeringAxes(const InputState& input);

// Rumble strengths (low and high frequency motor, 0..1) and length of a haptic pulse kind.
struct Rumble {
    float low = 0, high = 0;
    int milliseconds = 0;
};
Rumble RumbleFor(HapticPulse kind);

}  // namespace engine::sdl
