#pragma once
// Device input state: keyboard, mouse pointer, touches and one gamepad.
//
// Devices (a window back end) and scripts (tests, the headless autopilot) queue events; the
// queue is applied at the start of the next frame, in the order given, after that frame has
// cleared the previous frame's down / up edges. So a press is seen by exactly one frame as
// "down", and a press and release queued for the same frame show both edges with the key up.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

// clang-format off
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Escape, Return, Space, Tab, Backspace, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};

enum class GamepadButton : uint8_t {
    South, East, West, North,
    LeftShoulder, RightShoulder,
    Back, Start,
    LeftStick, RightStick,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};

// clang-format on

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels, origin bottom left
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class InputState : public Subsystem {
public:
    static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle
    static constexpr int kMaxTouches = 10;

    InputState();
    explicit InputState(World&) : InputState() {}

    // First of all subsystems, so the others read this frame's state in their OnInput.
    int Order() const override { return -1000; }
    void OnInput() override { BeginFrame(); }
    // Clears the edges and applies the queued events (the frame loop calls it).
    void BeginFrame();

    // ---- reading (valid for the current frame) ----------------------------------------------
    bool GetKey(Key k) const { return Test(keyHeld_, k); }
    bool GetKeyDown(Key k) const { return Test(keyDown_, k); }
    bool GetKeyUp(Key k) const { return Test(keyUp_, k); }
    bool anyKey() const { return heldCount_ > 0; }
    bool anyKeyDown() const { return anyKeyDown_; }

    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    // Unknown buttons read as not pressed.
    bool GetMouseButton(int b) const { return ValidButton(b) && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return ValidButton(b) && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return ValidButton(b) && mouseUp_[b]; }

    // Touches that ended show for one frame with phase Ended.
    int touchCount() const { return touchCount_; }
    // Throws std::out_of_range for an index outside [0, touchCount()).
    const Touch& GetTouch(int index) const;

    bool gamepadConnected() const { return gamepadConnected_; }
    Vector2 gamepadLeftStick() const { return leftStick_; }  // each axis in [-1, 1]
    bool GetGamepadButton(GamepadButton b) const { return Test(padHeld_, b); }
    bool GetGamepadButtonDown(GamepadButton b) const { return Test(padDown_, b); }
    bool GetGamepadButtonUp(GamepadButton b) const { return Test(padUp_, b); }

    // ---- feeding (applied at the start of the next frame) ------------------------------------
    void ScriptKeyDown(Key k) { Queue(EventType::KeyDown, static_cast<int>(k)); }
    void ScriptKeyUp(Key k) { Queue(EventType::KeyUp, static_cast<int>(k)); }
    void ScriptPointerMove(Vector2 p) { Queue(EventType::PointerMove, 0, p); }
    void ScriptPointerDown(int button, Vector2 p) { Queue(EventType::PointerDown, button, p); }
    void ScriptPointerUp(int button, Vector2 p) { Queue(EventType::PointerUp, button, p); }
    void ScriptTouchBegin(int fingerId, Vector2 p) { Queue(EventType::TouchBegin, fingerId, p); }
    void ScriptTouchMove(int fingerId, Vector2 p) { Queue(EventType::TouchMove, fingerId, p); }
    void ScriptTouchEnd(int fingerId) { Queue(EventType::TouchEnd, fingerId); }
    void ScriptGamepadConnected(bool on) { Queue(EventType::PadConnected, on ? 1 : 0); }
    void ScriptLeftStick(Vector2 v) { Queue(EventType::PadStick, 0, v); }
    void ScriptGamepadButtonDown(GamepadButton b) { Queue(EventType::PadDown, static_cast<int>(b)); }
    void ScriptGamepadButtonUp(GamepadButton b) { Queue(EventType::PadUp, static_cast<int>(b)); }
    // Releases everything held (the window lost focus), with up edges.
    void ScriptReleaseAll() { Queue(EventType::ReleaseAll, 0); }

    // ---- replays -------------------------------------------------------------------------------
    // An event as applied: a recording keeps these and queues them again in the same frame.
    struct RawEvent {
        uint8_t type = 0;
        int32_t code = 0;
        Vector2 pos;
    };
    // Called for every event as the frame applies it (empty function: none).
    void SetEventTap(std::function<void(const RawEvent&)> tap) { tap_ = std::move(tap); }
    // False for a type this build does not know (a damaged recording).
    bool QueueRaw(const RawEvent& e);
    static bool IsKnown(const RawEvent& e) { return e.type <= static_cast<uint8_t>(EventType::ReleaseAll); }
    // The key of a key-down event; Key::None for any other event.
    static Key KeyDownOf(const RawEvent& e) {
        return e.type == static_cast<uint8_t>(EventType::KeyDown) && e.code > 0 && e.code < kKeys ? static_cast<Key>(e.code)
                                                                                                  : Key::None;
    }

private:
    enum class EventType : uint8_t {
        KeyDown,
        KeyUp,
        PointerMove,
        PointerDown,
        PointerUp,
        TouchBegin,
        TouchMove,
        TouchEnd,
        PadConnected,
        PadStick,
        PadDown,
        PadUp,
        ReleaseAll
    };
    struct Event {
        EventType type;
        int code = 0;
        Vector2 pos;
    };
    static constexpr int kKeys = static_cast<int>(Key::Count);
    static constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);

    template <size_t N, class E>
    static bool Test(const bool (&a)[N], E e) {
        auto i = static_cast<size_t>(e);
        return i < N && a[i];
    }
    static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
    void Queue(EventType type, int code, Vector2 pos = {}) { queue_.push_back(Event{type, code, pos}); }
    void Apply(const Event& e);
    void SetKey(int k, bool down);
    void SetMouse(int b, bool down);
    void SetPad(int b, bool down);
    int FindTouch(int fingerId) const;

    bool keyHeld_[kKeys] = {}, keyDown_[kKeys] = {}, keyUp_[kKeys] = {};
    int heldCount_ = 0;
    bool anyKeyDown_ = false;
    Vector2 mousePosition_, mouseDelta_;
    bool mouseHeld_[kMouseButtons] = {}, mouseDown_[kMouseButtons] = {}, mouseUp_[kMouseButtons] = {};
    Touch touches_[kMaxTouches];
    int touchCount_ = 0;
    bool gamepadConnected_ = false;
    Vector2 leftStick_;
    bool padHeld_[kPadButtons] = {}, padDown_[kPadButtons] = {}, padUp_[kPadButtons] = {};
    std::vector<Event> queue_, applying_;
    std::function<void(const RawEvent&)> tap_;
};

// Static access for game code: the input of the current World (created on first use).
class Input {
public:
    static InputState& State() { return GetSystem<InputState>(CurrentWorld()); }

    static bool GetKey(Key k) { return State().GetKey(k); }
    static bool GetKeyDown(Key k) { return State().GetKeyDown(k); }
    static bool GetKeyUp(Key k) { return State().GetKeyUp(k); }
    static bool anyKey() { return State().anyKey(); }
    static bool anyKeyDown() { return State().anyKeyDown(); }
    static Vector2 mousePosition() { return State().mousePosition(); }
    static bool GetMouseButton(int b) { return State().GetMouseButton(b); }
    static bool GetMouseButtonDown(int b) { return State().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(int b) { return State().GetMouseButtonUp(b); }
    static int touchCount() { return State().touchCount(); }
    static const Touch& GetTouch(int index) { return State().GetTouch(index); }
    static Vector2 gamepadLeftStick() { return State().gamepadLeftStick(); }
    static bool GetGamepadButton(GamepadButton b) { return State().GetGamepadButton(b); }
    static bool GetGamepadButtonDown(GamepadButton b) { return State().GetGamepadButtonDown(b); }
    static bool GetGamepadButtonUp(GamepadButton b) { return State().GetGamepadButtonUp(b); }

    static void ScriptKeyDown(Key k) { State().ScriptKeyDown(k); }
    static void ScriptKeyUp(Key k) { State().ScriptKeyUp(k); }
    static void ScriptPointerMove(Vector2 p) { State().ScriptPointerMove(p); }
    static void ScriptPointerDown(int button, Vector2 p) { State().ScriptPointerDown(button, p); }
    static void ScriptPointerUp(int button, Vector2 p) { State().ScriptPointerUp(button, p); }
    static void ScriptTouchBegin(int fingerId, Vector2 p) { State().ScriptTouchBegin(fingerId, p); }
    static void ScriptTouchMove(int fingerId, Vector2 p) { State().ScriptTouchMove(fingerId, p); }
    static void ScriptTouchEnd(int fingerId) { State().ScriptTouchEnd(fingerId); }
    static void ScriptLeftStick(Vector2 v) { State().ScriptLeftStick(v); }
    static void ScriptGamepadButtonDown(GamepadButton b) { State().ScriptGamepadButtonDown(b); }
    static void ScriptGamepadButtonUp(GamepadButton b) { State().ScriptGamepadButtonUp(b); }
};

}  // namespace engine
