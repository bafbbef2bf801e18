/*
 * Holds the shared part of drawn elements and the field lists of Image and Text. Both visit the
 * base fields first, then their own. Rectangle lookups create a missing RectTransform on demand,
 * and hit tests go through that lookup.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void Graphic::Reflect(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) sceneObject().AddComponent<RectTransform>();
}

RectTransform& Graphic::rectTransform() const {
    RectTransform* rt = GetComponent<RectTransform>();
    // Covers calls made before Awake has run; even this const method can therefore add a component
    // to the object.
    if (!rt) rt = sceneObject().AddComponent<RectTransform>();
    return *rt;
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return rectTransform().ContainsScreenPoint(screenPoint);
}

// ---- Image --------------------------------------------------------------------------------------

void Image::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("sprite", sprite);
    v.Field("imageType", type);  // "type" names the component in content files
    v.Field("fillMethod", fillMethod);
    v.Field("fillAmount", fillAmount_);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillClockwise", fillClockwise);
    v.Field("preserveAspect", preserveAspect);
    // The visitor gets the field directly, bypassing SetFillAmount, so the range is restored here:
    // a visited 1.5 becomes 1.
    fillAmount_ = Mathf::Clamp01(fillAmount_);
}

void Image::SetFillAmount(float v) {
    // NaN is caught first because it has no place in the range; it counts as empty.
    fillAmount_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v);
}

// ---- Text ---------------------------------------------------------------------------------------

void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("text", text);
    v.Field("font", font);
    v.Field("fontSize", fontSize);
    v.Field("fontStyle", fontStyle);
    v.Field("alignment", alignment);
}

}  // namespace engine
