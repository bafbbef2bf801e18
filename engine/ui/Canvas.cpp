/*
 * Fits a UI root to the screen and registers it for drawing and input. Enabling takes a sequence
 * number from the EventSystem, registers there and places the canvas at once; later placements
 * come from the EventSystem on a resize or refresh. Placement and size both derive from
 * scaleFactor(), which reads the current screen size and the public fields, so changed fields take
 * effect at the next placement.
 */
#include "engine/core/Subsystem.h"
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Canvas::Reflect(FieldVisitor& v) {
    v.Field("renderMode", renderMode);
    v.Field("scaleMode", scaleMode);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("constantScaleFactor", constantScaleFactor);
    v.Field("sortingOrder", sortingOrder);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) sceneObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    EventSystem& es = GetSystem<EventSystem>(CurrentWorld());
    // A new number on each enable, so a canvas switched off and on moves behind none of its ties
    // but after them all.
    enableSequence_ = es.NextCanvasSequence();
    es.RegisterCanvas(*this);
    PlaceOnScreen();
}

void Canvas::OnDisable() {
    if (EventSystem* es = FindSystem<EventSystem>(CurrentWorld())) es->UnregisterCanvas(*this);
}

float Canvas::scaleFactor() const {
    // A zero, negative or non-finite factor falls back to 1, as size() divides by the result.
    if (scaleMode == ScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0.0f && std::isfinite(constantScaleFactor) ? constantScaleFactor : 1.0f;
    const EventSystem& es = GetSystem<EventSystem>(CurrentWorld());
    // The negated tests also catch NaN. The flag limits the log to one entry per canvas, since
    // this runs many times.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) {
        if (!reportedBadResolution_) {
            reportedBadResolution_ = true;
            LogError("Canvas " + sceneObject().name + ": referenceResolution " +
                     engine::ToString(referenceResolution) + " must be positive; using scale 1");
        }
        return 1.0f;
    }
    // Logarithmic mix, so that matching halfway between a doubled width and a halved height
    // gives scale 1 rather than 1.25.
    float logW = std::log2(static_cast<float>(es.screenWidth()) / referenceResolution.x);
    float logH = std::log2(static_cast<float>(es.screenHeight()) / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // A 2160x1920 screen against 1080x1920 has logs 1 and 0: match 0 gives scale 2, match 1 gives
    // 1, and 0.5 about 1.41.
    return std::exp2(Mathf::LerpUnclamped(logW, logH, m));
}

Vector2 Canvas::size() const {
    const EventSystem& es = GetSystem<EventSystem>(CurrentWorld());
    float s = scaleFactor();
    return {static_cast<float>(es.screenWidth()) / s, static_cast<float>(es.screenHeight()) / s};
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->sceneObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::PlaceOnScreen() {
    if (!isRootCanvas()) return;
    const EventSystem& es = GetSystem<EventSystem>(CurrentWorld());
    Transform& t = transform();
    float s = scaleFactor();
    Vector3 centre{es.screenWidth() * 0.5f, es.screenHeight() * 0.5f, 0.0f};
    Vector3 scale{s, s, 1.0f};
    // Divides out the parent's scale so that the world scale is s: under a parent scaled by 2, s =
    // 3 needs a local 1.5. A zero axis cannot be divided out.
    if (Transform* p = t.parent()) {
        Vector3 ps = p->lossyScale();
        scale = {ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? 1.0f / ps.z : 1.0f};
    }
    if (t.localScale() != scale) t.SetLocalScale(scale);
    if (t.position() != centre) t.SetPosition(centre);
    if (t.rotation() != Quaternion::identity()) t.SetRotation(Quaternion::identity());
}

void Canvas::ForceUpdate() {
    // Does nothing on a nested canvas, whose tree is still laid out below.
    PlaceOnScreen();
    if (RectTransform* rt = GetComponent<RectTransform>()) rt->ApplyTree();
}

}  // namespace engine
