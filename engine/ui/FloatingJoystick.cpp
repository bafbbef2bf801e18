/*
 * Turns a press and its drags into a stick vector. A press moves the background to the pointer and
 * runs the drag code once; each drag measures the pointer against the background's laid-out
 * corners, stores the axes and moves the handle. Pointer-up and disabling share one reset, which
 * leaves the external axes alone.
 */
#include "engine/ui/FloatingJoystick.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void FloatingJoystick::Reflect(FieldVisitor& v) {
    v.Field("background", background);
    v.Field("handle", handle);
    v.Field("handleRange", handleRange);
    v.Field("deadZone", deadZone);
    v.Field("axisOptions", axisOptions);
}

void FloatingJoystick::Start() {
    if (RectTransform* bg = background.get()) bg->sceneObject().SetActive(false);
}

void FloatingJoystick::OnDisable() {
    ReleaseStick();
}

void FloatingJoystick::SetExternalInput(Vector2 axes) {
    Vector2 v{Mathf::Clamp(axes.x, -1.0f, 1.0f), Mathf::Clamp(axes.y, -1.0f, 1.0f)};
    // One axis that is still not finite after clamping zeroes both.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = {};
    external_ = Vector2::ClampMagnitude(v, 1.0f);
}

void FloatingJoystick::OnPointerDown(PointerEventData& e) {
    RectTransform* bg = background.get();
    if (!bg) return;
    held_ = true;
    // The background comes up centred under the finger; the press is inside our touch area,
    // since that is what took the hit.
    Transform& t = bg->transform();
    t.SetPosition({e.position.x, e.position.y, t.position().z});
    bg->sceneObject().SetActive(true);
    // Needs held_ set and the background already moved, since OnDrag checks the first and measures
    // from the second.
    OnDrag(e);
}

void FloatingJoystick::OnDrag(PointerEventData& e) {
    RectTransform* bg = background.get();
    if (!held_ || !bg) return;
    Vector3 c[4];
    bg->GetWorldCorners(c);
    Vector2 centre{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    Vector2 radius{Mathf::Abs(c[2].x - c[0].x) * 0.5f, Mathf::Abs(c[2].y - c[0].y) * 0.5f};
    if (radius.x <= 0.0f || radius.y <= 0.0f) {
        input_ = {};
        return;
    }
    Vector2 in{(e.position.x - centre.x) / radius.x, (e.position.y - centre.y) / radius.y};
    // The unused axis goes before the length is taken: with Horizontal, (0.6, 2) gives 0.6, not
    // about 0.29.
    if (axisOptions == AxisOptions::Horizontal) in.y = 0.0f;
    if (axisOptions == AxisOptions::Vertical) in.x = 0.0f;
    float m = in.magnitude();
    if (m <= deadZone || m == 0.0f)
        in = {};
    else if (m > 1.0f)
        in = in / m;
    input_ = in;
    if (RectTransform* h = handle.get()) {
        Vector2 local = bg->size() * 0.5f;
        // Uses the background's own size, not screen pixels: size 200, input 0.5 and range 1 move
        // the handle 50.
        h->SetAnchoredPosition({input_.x * local.x * handleRange, input_.y * local.y * handleRange});
    }
}

void FloatingJoystick::OnPointerUp(PointerEventData&) {
    ReleaseStick();
}

void FloatingJoystick::ReleaseStick() {
    held_ = false;
    input_ = {};
    if (RectTransform* h = handle.get()) h->SetAnchoredPosition({0, 0});
    if (RectTransform* bg = background.get()) bg->sceneObject().SetActive(false);
}

}  // namespace engine
