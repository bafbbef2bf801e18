/*
 * Turns queued device events into the state that one frame reads. BeginFrame clears the previous
 * frame's edges, ages the touches, then passes each queued event to the tap and to Apply. Apply
 * hands keys and buttons to SetKey, SetMouse and SetPad, which raise an edge only when the held
 * state really changes, and edits the touch table itself. Getters therefore give the same answers
 * until the next BeginFrame.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {
namespace {
// NaN is tested first because std::clamp would pass it through: its comparisons with NaN are all
// false.
float ClampAxis(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}
}  // namespace

InputState::InputState() {
    // Enough for a burst of device events; the queues are reused, never freed, between frames.
    queue_.reserve(64);
    applying_.reserve(64);
}

// The reference points into the touch table, whose slots the next BeginFrame overwrites, so copy
// the touch to keep it longer.
const Touch& InputState::GetTouch(int index) const {
    if (index < 0 || index >= touchCount_)
        throw std::out_of_range("Input.GetTouch: index " + std::to_string(index) + " outside 0.." +
                                std::to_string(touchCount_ - 1));
    return touches_[index];
}

void InputState::BeginFrame() {
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
    std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
    std::fill(std::begin(padDown_), std::end(padDown_), false);
    std::fill(std::begin(padUp_), std::end(padUp_), false);
    anyKeyDown_ = false;
    mouseDelta_ = {};

    // Touches that ended last frame go; the rest stand still unless an event moves them.
    int kept = 0;
    // Compacts in place, which works because kept never passes i. With finger 7 ended in slot 0
    // and finger 8 in slot 1, finger 8 moves to slot 0 and the count becomes 1. Follow a touch by
    // fingerId, since its index can change between frames.
    for (int i = 0; i < touchCount_; ++i) {
        if (touches_[i].phase == TouchPhase::Ended) continue;
        touches_[kept] = touches_[i];
        touches_[kept].phase = TouchPhase::Stationary;
        touches_[kept].deltaPosition = {};
        ++kept;
    }
    touchCount_ = kept;

    // Swap first: an event handler of a later layer may queue for the next frame.
    applying_.swap(queue_);
    for (const Event& e : applying_) {
        // The tap sees an event before Apply does, including one that Apply then ignores, such as
        // a move of an unknown finger.
        if (tap_) tap_(RawEvent{static_cast<uint8_t>(e.type), e.code, e.pos});
        Apply(e);
    }
    // Must be empty before the next swap, or these events would be applied again.
    applying_.clear();
}

// Only the type is checked here, which makes the cast valid; a code out of range is dropped later
// by SetKey, SetMouse or SetPad.
bool InputState::QueueRaw(const RawEvent& e) {
    if (!IsKnown(e)) return false;
    Queue(static_cast<EventType>(e.type), e.code, e.pos);
    return true;
}

// heldCount_ moves only on a real change, so a repeated down neither raises a second edge nor
// leaves anyKey() stuck after the release. Code 0 is Key::None and is refused.
void InputState::SetKey(int k, bool down) {
    if (k <= 0 || k >= kKeys) return;
    if (down && !keyHeld_[k]) {
        keyHeld_[k] = keyDown_[k] = true;
        anyKeyDown_ = true;
        ++heldCount_;
    } else if (!down && keyHeld_[k]) {
        keyHeld_[k] = false;
        keyUp_[k] = true;
        --heldCount_;
    }
}

void InputState::SetMouse(int b, bool down) {
    if (!ValidButton(b) || mouseHeld_[b] == down) return;
    mouseHeld_[b] = down;
    (down ? mouseDown_ : mouseUp_)[b] = true;
}

void InputState::SetPad(int b, bool down) {
    if (b < 0 || b >= kPadButtons || padHeld_[b] == down) return;
    padHeld_[b] = down;
    (down ? padDown_ : padUp_)[b] = true;
}

// Ended touches are skipped, so a finger id reused within a frame gets a new slot beside its ended
// one.
int InputState::FindTouch(int fingerId) const {
    for (int i = 0; i < touchCount_; ++i)
        if (touches_[i].fingerId == fingerId && touches_[i].phase != TouchPhase::Ended) return i;
    return -1;
}

void InputState::Apply(const Event& e) {
    switch (e.type) {
        case EventType::KeyDown:
            SetKey(e.code, true);
            break;
        case EventType::KeyUp:
            SetKey(e.code, false);
            break;
        case EventType::PointerMove:
        case EventType::PointerDown:
        case EventType::PointerUp:
            // Adds up over the frame: from x = 10, moves to 15 and then 18 give a delta of 5 + 3 =
            // 8.
            mouseDelta_ += e.pos - mousePosition_;
            mousePosition_ = e.pos;
            if (e.type != EventType::PointerMove) SetMouse(e.code, e.type == EventType::PointerDown);
            break;
        case EventType::TouchBegin: {
            int i = FindTouch(e.code);
            if (i >= 0) {  // a repeated begin is a move
                touches_[i].deltaPosition += e.pos - touches_[i].position;
                touches_[i].position = e.pos;
                // Began outlasts moves in the same frame, so readers do not miss the start of the
                // touch.
                if (touches_[i].phase != TouchPhase::Began) touches_[i].phase = TouchPhase::Moved;
            } else if (touchCount_ < kMaxTouches) {
                // With the table full a new touch is dropped, and its later moves and end find no
                // slot. Ended touches hold theirs until the next frame.
                touches_[touchCount_++] = Touch{e.code, e.pos, {}, TouchPhase::Began};
            }
            break;
        }
        case EventType::TouchMove: {
            int i = FindTouch(e.code);
            if (i < 0) break;
            touches_[i].deltaPosition += e.pos - touches_[i].position;
            touches_[i].position = e.pos;
            if (touches_[i].phase != TouchPhase::Began) touches_[i].phase = TouchPhase::Moved;
            break;
        }
        case EventType::TouchEnd:
            if (int i = FindTouch(e.code); i >= 0) touches_[i].phase = TouchPhase::Ended;
            break;
        case EventType::PadConnected:
            gamepadConnected_ = e.code != 0;
            if (!gamepadConnected_) {
                leftStick_ = {};
                // Buttons still held get their up edges here, so none stays held after the gamepad
                // has gone.
                for (int b = 0; b < kPadButtons; ++b) SetPad(b, false);
            }
            break;
        case EventType::PadStick:
            leftStick_ = {ClampAxis(e.pos.x), ClampAxis(e.pos.y)};
            break;
        case EventType::PadDown:
            SetPad(e.code, true);
            break;
        case EventType::PadUp:
            SetPad(e.code, false);
            break;
        case EventType::ReleaseAll:
            for (int k = 1; k < kKeys; ++k) SetKey(k, false);
            for (int b = 0; b < kMouseButtons; ++b) SetMouse(b, false);
            for (int b = 0; b < kPadButtons; ++b) SetPad(b, false);
            leftStick_ = {};
            for (int i = 0; i < touchCount_; ++i) touches_[i].phase = TouchPhase::Ended;
            break;
    }
}

}  // namespace engine
