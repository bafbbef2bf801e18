/*
 * Checks keyboard, pointer, touch and gamepad input as game code would read it, driven by the
 * Script calls. Those calls only queue a change; it becomes visible when the next frame runs, so a
 * Frames call stands between each cause and its check. Edges such as down, up and Began last for a
 * single frame, while held state stays until it is changed. Most tests read the state after the
 * frame, KeyWatcher reads it from within Update, and the last test replays one script in two fresh
 * worlds.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "PlatformFixture.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Input.h"

namespace {

using engine::GamepadButton;
using engine::Input;
using engine::Key;
using engine::TouchPhase;
using engine::Vector2;
using test::PlatformTest;

// What the frame saw of one key: held, down, up.
std::string KeyState(Key k) {
    // Three fixed places, so a new press reads "HD-", a held key "H--", a release "--U" and a tap
    // within one frame "-DU".
    return std::string(Input::GetKey(k) ? "H" : "-") + (Input::GetKeyDown(k) ? "D" : "-") +
           (Input::GetKeyUp(k) ? "U" : "-");
}

// Reads a key from inside a behaviour's Update, the way game code does.
struct KeyWatcher : engine::Behaviour {
    Key key = Key::S;
    std::string seen;
    // Adds one entry per frame, which turns the text into a timeline of the key.
    void Update() override { seen += KeyState(key) + " "; }
};

TEST_F(PlatformTest, KeyEdgesLastExactlyOneFrame) {
    auto* w = world.CreateObject("watcher")->AddComponent<KeyWatcher>();
    Input::ScriptKeyDown(Key::S);
    EXPECT_FALSE(Input::GetKey(Key::S)) << "applied before the next frame";
    Frames(1);
    Frames(1);
    Input::ScriptKeyDown(Key::S);  // already held: no second edge
    Frames(1);
    Input::ScriptKeyUp(Key::S);
    Frames(2);
    // A tap within one frame shows both edges and ends up released.
    Input::ScriptKeyDown(Key::S);
    Input::ScriptKeyUp(Key::S);
    Frames(2);
    // Seven frames, seven entries: press, held, repeated press without an edge, release, idle,
    // tap, idle.
    EXPECT_EQ(w->seen, "HD- H-- H-- --U --- -DU --- ");
    EXPECT_FALSE(Input::GetKey(Key::W));
}

TEST_F(PlatformTest, KeysAreIndependentAndReleaseAllSendsUpEdges) {
    Input::ScriptKeyDown(Key::LeftArrow);
    Input::ScriptKeyDown(Key::F12);
    Input::ScriptKeyDown(Key::Alpha0);
    Frames(1);
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_TRUE(Input::GetKey(Key::LeftArrow) && Input::GetKey(Key::F12) && Input::GetKey(Key::Alpha0));
    EXPECT_FALSE(Input::GetKey(Key::RightArrow));
    EXPECT_FALSE(Input::GetKey(Key::None));
    EXPECT_FALSE(Input::GetKey(static_cast<Key>(250)));  // outside the table reads as up

    Input::ScriptKeyUp(Key::F12);
    Frames(1);
    EXPECT_TRUE(Input::anyKey());
    // The two remaining keys are held but not newly pressed, so anyKey is true and this is false.
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::GetKeyUp(Key::F12));

    // Only keys still held get an up edge from this: LeftArrow and Alpha0, but not F12.
    Input::State().ScriptReleaseAll();
    Frames(1);
    EXPECT_FALSE(Input::anyKey());
    EXPECT_TRUE(Input::GetKeyUp(Key::LeftArrow) && Input::GetKeyUp(Key::Alpha0));
    EXPECT_FALSE(Input::GetKeyUp(Key::F12)) << "released earlier";
}

TEST_F(PlatformTest, PointerButtonsAndPosition) {
    Input::ScriptPointerDown(0, {100, 50});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 50}));
    Input::ScriptPointerMove({110, 40});
    // Two moves in one frame: the last position wins and the delta covers the whole frame, 130 -
    // 100 = 30 and 45 - 50 = -5.
    Input::ScriptPointerMove({130, 45});
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{130, 45}));
    EXPECT_EQ(Input::State().mouseDelta(), (Vector2{30, -5}));
    // Released where the pointer already is, so the delta falls back to zero.
    Input::ScriptPointerUp(0, {130, 45});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::State().mouseDelta(), Vector2{});
    // Button numbers out of range read as up, unlike GetTouch, which throws on a bad index.
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButton(-1));
}

TEST_F(PlatformTest, TouchPhasesOverFrames) {
    // The 7 is a finger id; GetTouch below takes an index into the current touches instead.
    Input::ScriptTouchBegin(7, {10, 10});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);

    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::ScriptTouchMove(7, {15, 30});
    Input::ScriptTouchBegin(8, {200, 200});
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Measured from the previous frame: 15 - 10 = 5 and 30 - 10 = 20.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 20}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    Input::ScriptTouchEnd(7);
    Input::ScriptTouchMove(99, {1, 1});  // an unknown finger is ignored
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);  // an ended touch shows for its last frame
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // With finger 7 gone, finger 8 has moved from index 1 to index 0. An index is good for one
    // frame only; the finger id identifies a touch over time.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 8);
    EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);

    // More fingers than the device table holds: the extra ones are dropped, nothing overflows.
    for (int f = 0; f < 20; ++f) Input::ScriptTouchBegin(100 + f, {0, 0});
    Frames(1);
    // Finger 8 is still down and keeps its place, so the table is full before all twenty new
    // touches are in.
    EXPECT_EQ(Input::touchCount(), engine::InputState::kMaxTouches);
}

TEST_F(PlatformTest, GamepadStickIsClampedAndButtonsHaveEdges) {
    Input::State().ScriptGamepadConnected(true);
    Input::ScriptLeftStick({0.5f, -3.0f});
    Input::ScriptGamepadButtonDown(GamepadButton::South);
    Frames(1);
    EXPECT_TRUE(Input::State().gamepadConnected());
    // Each axis is clamped by itself: -3 becomes -1 and 0.5 stays as it is.
    EXPECT_EQ(Input::gamepadLeftStick(), (Vector2{0.5f, -1.0f}));
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    Frames(1);
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South));
    EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_EQ(Input::gamepadLeftStick(), (Vector2{0.5f, -1.0f})) << "the stick holds until moved";

    Input::ScriptLeftStick({std::nanf(""), 0.25f});
    Frames(1);
    // A NaN axis becomes 0 and the other axis keeps its value, so NaN never gets through to game
    // code.
    EXPECT_EQ(Input::gamepadLeftStick(), (Vector2{0.0f, 0.25f}));

    // Unplugging releases everything.
    Input::State().ScriptGamepadConnected(false);
    Frames(1);
    // South has been held since the first frame, so the disconnect has to yield an up edge as if
    // it had been let go.
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::South));
    EXPECT_EQ(Input::gamepadLeftStick(), Vector2{});
}

TEST_F(PlatformTest, ScriptedInputIsDeterministicAcrossRuns) {
    // Each run builds its own world and drops it on return, so no key or touch carries over from
    // the first trace into the second.
    auto run = [] {
        test::OwnedWorld w;
        std::string trace;
        for (int f = 0; f < 30; ++f) {
            // Space goes down at frames 0, 4, 8 and up at 2, 6, 10 and so on, so presses and
            // touches overlap in changing ways.
            if (f % 4 == 0) Input::ScriptKeyDown(Key::Space);
            if (f % 4 == 2) Input::ScriptKeyUp(Key::Space);
            if (f % 7 == 0) Input::ScriptTouchBegin(f, {float(f), 0});
            // The finger id is the frame it began in, so f - 3 finds it again: finger 7 ends at
            // frame 10.
            if (f % 7 == 3) Input::ScriptTouchEnd(f - 3);
            w.RunFrames(1);
            trace += KeyState(Key::Space) + std::to_string(Input::touchCount()) + ";";
        }
        return trace;
    };
    std::string first = run();
    EXPECT_EQ(first, run());
    // Two equal traces would prove nothing if no input had arrived, so at least one press must
    // show.
    EXPECT_NE(first.find("HD-"), std::string::npos);
}

}  // namespace
