#pragma once
// Pointer input from code, for tests and the headless autopilot. Steps queue up and run from the
// next frame's input phase on; everything up to a Wait runs in one frame. Positions are screen
// pixels from the lower-left corner.
//
//     ScriptedPointer p;
//     p.Press(200, 300).Wait(1).DragTo(260, 300, 6).Release();

#include "engine/core/Math.h"

namespace engine {

class EventSystem;
class World;

class ScriptedPointer {
public:
    ScriptedPointer();  // the current runtime
    explicit ScriptedPointer(World& world);

    ScriptedPointer& Press(float x, float y);
    // Moves to the point; with steps > 1 in that many even moves, one frame apart.
    ScriptedPointer& DragTo(float x, float y, int steps = 1);
    // Releases where the pointer is (after the steps queued before it).
    ScriptedPointer& Release();
    ScriptedPointer& ReleaseAt(float x, float y);
    // Press and release at the point in the same frame.
    ScriptedPointer& Tap(float x, float y);
    // Ends this frame's batch; the next steps run that many frames later.
    ScriptedPointer& Wait(int frames = 1);

    bool pending() const;
    void Clear();

private:
    EventSystem* events_;  // owned by the World, which outlives this helper
};

}  // namespace engine
