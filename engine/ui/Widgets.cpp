/*
 * Implements the pressable controls: the shared press state, the button, the toggle and the
 * slider. Pointer events pass the IsInteractable gate before they change a value or raise a click,
 * while setters called from code skip that gate. Toggle and Slider funnel changes through a
 * private Set, which drops equal values, stores, refreshes the visuals and only then notifies.
 * Reflect writes the fields directly, so Start brings the visuals in line with them.
 */
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

// ---- Selectable ---------------------------------------------------------------------------------

void Selectable::Reflect(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
}

bool Selectable::IsInteractable() const {
    // Evaluated anew on each call, so a change to a group above takes effect at the next event.
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveAt(sceneObject()).interactable;
}

void Selectable::OnDisable() {
    // Otherwise a control disabled while held could still report itself pressed when enabled
    // again.
    pressed_ = false;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not gated by IsInteractable, so a control locked during a press still lets go.
    pressed_ = false;
}

// ---- Button -------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

void Button::Click() {
    // Pointer clicks come through here too, so a locked button raises nothing.
    if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle -------------------------------------------------------------------------------------

void Toggle::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("isOn", isOn_);
    v.Field("graphic", graphic);
}

void Toggle::Start() {
    UpdateGraphic();
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    // Also ends feedback loops: a listener that sets the same value again stops here.
    if (isOn_ == on) return;
    isOn_ = on;
    UpdateGraphic();
    // Runs last, so listeners see the new value and graphic already in place.
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

// ---- Slider -------------------------------------------------------------------------------------

void Slider::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
    v.Field("direction", direction);
    v.Field("minValue", minValue_);
    v.Field("maxValue", maxValue_);
    v.Field("wholeNumbers", wholeNumbers_);
    v.Field("value", value_);
}

void Slider::Start() {
    // Limits the loaded value without notifying: 5 in a range of 0 to 1 becomes 1.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    // NaN compares unequal to everything, so once stored it would defeat the equality test in Set.
    if (std::isnan(v)) v = minValue_;
    // An inverted range is allowed (a slider that runs from 10 down to 0).
    float lo = Mathf::Min(minValue_, maxValue_), hi = Mathf::Max(minValue_, maxValue_);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers_) v = std::nearbyint(v);
    return v;
}

float Slider::normalizedValue() const {
    // An empty range has no meaningful fraction and would divide by zero.
    if (minValue_ == maxValue_) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::Set(float v, bool notify) {
    float nv = ClampValue(v);
    if (nv == value_) return;
    value_ = nv;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}
void Slider::SetNormalizedValue(float t) {
    Set(Mathf::Lerp(minValue_, maxValue_, t), true);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value survives, yet its fraction may have moved: value 1 in 0 to
    // 1 is full, but after SetMaxValue(4) it is 0.25.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = horizontal ? 0 : 1;
    // Touches the sliding axis only; the anchors across it stay as authored.
    auto setAxis = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        Vector2 mn = fill->anchorMin(), mx = fill->anchorMax();
        // At t = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed, so it grows from the far
        // end.
        setAxis(mn, reversed ? 1.0f - t : 0.0f);
        setAxis(mx, reversed ? 1.0f : t);
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 mn = h->anchorMin(), mx = h->anchorMax();
        float at = reversed ? 1.0f - t : t;
        setAxis(mn, at);
        setAxis(mx, at);
        h->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    // The track is the handle's or the fill's parent rectangle, else the slider itself.
    const RectTransform* track = nullptr;
    // The handle is tried before the fill; a rectangle counts only if its parent has a
    // RectTransform.
    for (const Ref<RectTransform>* r : {&handleRect, &fillRect})
        if (RectTransform* rt = r->get(); rt && rt->transform().parent())
            if ((track = rt->transform().parent()->sceneObject().GetComponent<RectTransform>())) break;
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Vector2 local;
    if (!track->ScreenPointToLocal(screenPoint, local)) return;
    Rect r = track->rect();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // On a track 200 wide with pivot 0.5, local x 50 gives (50 + 100) / 200 = 0.75, or 0.25 when
    // reversed.
    float t = horizontal ? Mathf::InverseLerp(r.xMin(), r.xMax(), local.x)
                         : Mathf::InverseLerp(r.yMin(), r.yMax(), local.y);
    if (reversed) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    // Checked on each drag, so a slider locked midway stops following the pointer.
    if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace engine
