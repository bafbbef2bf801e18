/*
 * Turns chained calls into steps queued on one World's EventSystem; no pointer event is delivered
 * from here. Steps are appended in call order, and the object itself keeps no position: drags and
 * releases ask the EventSystem for the script cursor, so their result depends on what was queued
 * before them.
 */
#include "engine/core/Subsystem.h"
#include "engine/core/WorldAccess.h"
#include "engine/ui/ScriptedPointer.h"

#include <stdexcept>
#include <string>

#include "engine/ui/EventSystem.h"

namespace engine {

ScriptedPointer::ScriptedPointer() : ScriptedPointer(CurrentWorld()) {}
ScriptedPointer::ScriptedPointer(World& world) : events_(&GetSystem<EventSystem>(world)) {}

namespace {
// Leaves the step's kind at its default; Wait is the one that changes it.
EventSystem::ScriptStep PointerStep(PointerAction a, Vector2 p) {
    EventSystem::ScriptStep s;
    s.sample = {a, p};
    return s;
}
}  // namespace

ScriptedPointer& ScriptedPointer::Press(float x, float y) {
    events_->EnqueueScript(PointerStep(PointerAction::Press, {x, y}));
    return *this;
}

ScriptedPointer& ScriptedPointer::DragTo(float x, float y, int steps) {
    if (steps < 1)
        throw std::invalid_argument("ScriptedPointer::DragTo steps must be at least 1, got " +
                                    std::to_string(steps));
    // Read once before the loop, so the moves queued inside it cannot shift the start of the line.
    Vector2 from = events_->scriptCursor(), to{x, y};
    for (int i = 1; i <= steps; ++i) {
        // Waits go between moves, not after the last: from (0, 0), DragTo(60, 0, 3) queues x 20,
        // wait, 40, wait, 60.
        if (i > 1) Wait(1);
        events_->EnqueueScript(
            PointerStep(PointerAction::Move, Vector2::LerpUnclamped(from, to, float(i) / float(steps))));
    }
    return *this;
}

ScriptedPointer& ScriptedPointer::Release() {
    events_->EnqueueScript(PointerStep(PointerAction::Release, events_->scriptCursor()));
    return *this;
}

ScriptedPointer& ScriptedPointer::ReleaseAt(float x, float y) {
    events_->EnqueueScript(PointerStep(PointerAction::Release, {x, y}));
    return *this;
}

ScriptedPointer& ScriptedPointer::Tap(float x, float y) {
    return Press(x, y).Release();
}

ScriptedPointer& ScriptedPointer::Wait(int frames) {
    if (frames < 0)
        throw std::invalid_argument("ScriptedPointer::Wait frames must not be negative, got " +
                                    std::to_string(frames));
    EventSystem::ScriptStep s;
    s.kind = EventSystem::ScriptStep::Kind::Wait;
    s.frames = frames;
    events_->EnqueueScript(s);
    return *this;
}

bool ScriptedPointer::pending() const {
    return events_->scriptPending();
}
void ScriptedPointer::Clear() {
    events_->ClearScript();
}

}  // namespace engine
