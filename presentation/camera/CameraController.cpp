/*
 * Closes a fixed share of the remaining gap per physics step, so the approach slows as it nears:
 * at 0.125 a gap of 8 becomes 7, then 6.125.
 */
#include "presentation/camera/CameraController.h"

void CameraController::Reflect(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("smoothSpeed", smoothSpeed);
    v.Field("offset", offset);
}

void CameraController::FixedUpdate() {
    engine::Transform* goal = target.get();
    if (!goal) return;
    engine::Transform& t = transform();
    engine::Vector3 pos = t.position();
    t.SetPosition(pos + (goal->position() + offset - pos) * engine::Mathf::Clamp01(smoothSpeed));
    t.LookAt(*goal);
}
