#pragma once
// Fire-and-forget interpolations run as frame routines on a behaviour the caller names. Each
// takes a duration in seconds of game time, advances once per frame by the scaled frame time (so
// a paused game freezes them) and ends exactly on its target. Calls never stop earlier routines:
// two on the same target fight, and the later write of a frame wins. A duration of 0 or less
// shows the start value for one frame and then the target.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"

namespace TNX::Utility {

class Lerper {
public:
    // Local rotation to targetLocalRot (normalised linear interpolation, not spherical).
    static engine::Coroutine LocalRotationLerp(engine::Behaviour* toLerp, engine::Quaternion targetLocalRot,
                                               float duration);
    // World rotation to targetLocalRot.
    static engine::Coroutine WorldRotationLerp(engine::Behaviour* toLerp, engine::Quaternion targetLocalRot,
                                               float duration);
    // Fades "_BaseColor" of mat from a (not from its current colour) to b. Does nothing unless
    // toLerp is active and enabled.
    static engine::Coroutine ColorChange(engine::Behaviour* toLerp, engine::Material* mat, engine::Color a,
                                         engine::Color b, float duration);
    // Puts toLerp under parent (keeping its world position) and slides it to the parent's origin.
    static engine::Coroutine LocalPositionLerp(engine::Behaviour* toLerp, engine::Transform* parent,
                                               float duration);

    static engine::Routine LerpToTargetRotation(engine::Ref<engine::Transform> target,
                                                engine::Quaternion targetLocalRot, float duration);
    static engine::Routine LerpToTargetWorldRotation(engine::Ref<engine::Transform> target,
                                                     engine::Quaternion targetRot, float duration);
    static engine::Routine ColorLerp(engine::Ref<engine::Material> mat, engine::Color a, engine::Color b,
                                     float duration);
    static engine::Routine LerpToTargetLocalPos(engine::Ref<engine::Transform> target,
                                                engine::Ref<engine::Transform> parent, float duration);
};

}  // namespace TNX::Utility
