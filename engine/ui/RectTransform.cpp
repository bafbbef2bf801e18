/*
 * Derives an element's size and the Transform's local x and y from anchors, pivot, size delta and
 * anchored position, then answers world and screen queries from them. Setters store a field and
 * lay out at once; a tree pass goes downwards, each parent handing its computed size and pivot to
 * its children. The applied fields remember what the last layout wrote, so a direct move of the
 * Transform can be told from a layout result and folded back. A root canvas is the exception: its
 * size comes from Canvas, and its Transform is not written here.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace engine {
namespace {
// Null for a nested canvas as well, so that one is laid out like any other element.
const Canvas* RootCanvasOn(const SceneObject& o) {
    const Canvas* c = o.GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

void RectTransform::Reflect(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin_);
    v.Field("anchorMax", anchorMax_);
    v.Field("anchoredPosition", anchoredPosition_);
    v.Field("sizeDelta", sizeDelta_);
    v.Field("pivot", pivot_);
}

Vector2 RectTransform::pivot() const {
    // A root canvas is centred on the screen whatever was authored.
    if (RootCanvasOn(sceneObject())) return {0.5f, 0.5f};
    return pivot_;
}

RectTransform::ParentRect RectTransform::GetParentRect() const {
    Transform* p = transform().parent();
    // With no parent rectangle both values are zero, so the anchors contribute nothing and
    // sizeDelta alone gives the size.
    if (!p) return {{0, 0}, {0, 0}};
    const RectTransform* pr = p->sceneObject().GetComponent<RectTransform>();
    if (!pr) return {{0, 0}, {0, 0}};
    return {pr->size(), pr->pivot()};
}

Vector2 RectTransform::SizeFor(Vector2 parentSize) const {
    if (const Canvas* c = RootCanvasOn(sceneObject())) return c->size();
    Vector2 span = anchorMax_ - anchorMin_;
    // Separated anchors stretch with the parent: a span of 0.5 in a parent 400 wide with sizeDelta
    // -20 gives 180. Equal anchors leave just sizeDelta.
    return parentSize.Scale(span) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vector2 s = SizeFor(GetParentRect().size);
    Vector2 p = pivot();
    // The pivot is the local origin: a size of 100 x 40 with pivot (0.5, 0) runs from -50 to 50 in
    // x and from 0 to 40 in y.
    return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Vector2 RectTransform::anchoredPosition() const {
    // An outside move counts only while the stored position is the one last laid out; if the field
    // has changed since, the field wins.
    if (applied_ && anchoredPosition_ == appliedAnchored_) {
        Vector3 lp = transform().localPosition();
        if (lp.x != appliedLocal_.x || lp.y != appliedLocal_.y)
            return {lp.x - appliedRef_.x, lp.y - appliedRef_.y};
    }
    return anchoredPosition_;
}

Vector2 RectTransform::ApplyLayout(Vector2 parentSize, Vector2 parentPivot) {
    if (const Canvas* c = RootCanvasOn(sceneObject())) return c->size();
    return LayoutAsChild(parentSize, parentPivot);
}

Vector2 RectTransform::LayoutAsChild(Vector2 parentSize, Vector2 parentPivot) {
    Vector2 span = anchorMax_ - anchorMin_;
    Vector2 mySize = parentSize.Scale(span) + sizeDelta_;
    // The anchor point measured from the parent's pivot. Parent width 400 and pivot 0.5, anchors 0
    // and 0.5, own pivot 0.5: 400 * 0.25 - 200 = -100.
    Vector2 ref = parentSize.Scale(anchorMin_ + span.Scale(pivot_)) - parentPivot.Scale(parentSize);
    Transform& t = transform();
    Vector3 lp = t.localPosition();
    // The Transform was moved from outside since our last write: that move is the new position.
    if (applied_ && anchoredPosition_ == appliedAnchored_ &&
        (lp.x != appliedLocal_.x || lp.y != appliedLocal_.y))
        anchoredPosition_ = {lp.x - appliedRef_.x, lp.y - appliedRef_.y};
    // Layout owns x and y only; z stays as the Transform has it.
    Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
    if (want.x != lp.x || want.y != lp.y) t.SetLocalPosition(want);
    applied_ = true;
    // These three must be stored together after any fold-back, or the next pass would take this
    // write for an outside move.
    appliedLocal_ = {want.x, want.y};
    appliedRef_ = ref;
    appliedAnchored_ = anchoredPosition_;
    return mySize;
}

void RectTransform::ApplySelf() {
    ParentRect pr = GetParentRect();
    ApplyLayout(pr.size, pr.pivot);
}

void RectTransform::ApplyChildren(Vector2 mySize) {
    Vector2 myPivot = pivot();
    // A child without a RectTransform is skipped with its whole subtree, since the recursion
    // continues only through rectangles.
    for (Transform* c : transform().children())
        if (RectTransform* rt = c->sceneObject().GetComponent<RectTransform>()) {
            Vector2 s = rt->ApplyLayout(mySize, myPivot);
            rt->ApplyChildren(s);
        }
}

void RectTransform::ApplyTree() {
    ParentRect pr = GetParentRect();
    Vector2 s = ApplyLayout(pr.size, pr.pivot);
    ApplyChildren(s);
}

void RectTransform::ForceUpdate() const {
    auto* self = const_cast<RectTransform*>(this);
    if (Canvas* c = self->sceneObject().GetComponent<Canvas>(); c && c->isRootCanvas()) {
        c->PlaceOnScreen();
        return;
    }
    // Ancestors go first because world placement builds on their local positions. The climb ends
    // at a root canvas or at the first parent that has no RectTransform.
    if (Transform* p = transform().parent())
        if (const RectTransform* pr = p->sceneObject().GetComponent<RectTransform>()) pr->ForceUpdate();
    self->ApplySelf();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    ApplyTree();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    ApplyTree();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyTree();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    ApplyTree();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    ApplyTree();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    // Size and pivot are unchanged, so the children keep their local positions and need no pass.
    ApplySelf();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // With a parent 400 wide and anchors 0.25 and 0.75, asking for 250 stores 250 - 200 = 50 in
    // sizeDelta.
    Vector2 parent = GetParentRect().size;
    if (axis == Axis::Horizontal)
        sizeDelta_.x = size - parent.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - parent.y * (anchorMax_.y - anchorMin_.y);
    ApplyTree();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    ForceUpdate();
    Rect r = rect();
    const Matrix4x4& m = transform().localToWorldMatrix();
    out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
    out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
    out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // Starting from a real corner keeps the bounds right under rotation or negative scale, where
    // corner 0 need not be the lowest.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = Mathf::Min(x0, c[i].x);
        x1 = Mathf::Max(x1, c[i].x);
        y0 = Mathf::Min(y0, c[i].y);
        y1 = Mathf::Max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
    Vector3 s = transform().lossyScale();
    if (s.x == 0.0f || s.y == 0.0f) return false;
    // Overlay canvases put world units in screen pixels; the element's plane is its own z.
    Vector3 world{screenPoint.x, screenPoint.y, transform().position().z};
    Vector3 l = transform().InverseTransformPoint(world);
    local = {l.x, l.y};
    return std::isfinite(l.x) && std::isfinite(l.y);
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    Vector2 local;
    if (!ScreenPointToLocal(screenPoint, local)) return false;
    Rect r = rect();
    // Inclusive edges: a press on the border of a button counts.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
