#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle.
//
// The core Transform keeps the hierarchy and the world placement; the RectTransform writes the
// Transform's local x and y from its anchors, pivot and anchored position. Under a screen overlay
// canvas world units are screen pixels, so transform().position() of an element is its pivot on
// screen. Code may move an element either way: SetAnchoredPosition, or the Transform directly
// (the next layout folds such a move back into the anchored position).

#include "engine/core/SceneObject.h"

namespace engine {

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    void Reflect(FieldVisitor& v) override;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const;
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Includes moves made through the Transform since the last layout.
    Vector2 anchoredPosition() const;

    // Setters lay out this element (and for size-changing ones its children) at once.
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    // Sets the size along one axis, keeping the anchors (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local units, relative to the pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // World corners (screen pixels under an overlay canvas): bottom-left, top-left, top-right,
    // bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned bounds of the world corners.
    Rect screenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    // The screen point in this element's local units (relative to its pivot); false when the
    // element has no area (zero scale).
    bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;

    // Lays out the ancestors and this element now, so world queries are current.
    void ForceUpdate() const;

    // The layout step, given the parent's rectangle size and pivot; returns this element's size.
    // Internal to the layer. LayoutAsChild skips the root-canvas check (the caller knows).
    Vector2 ApplyLayout(Vector2 parentSize, Vector2 parentPivot);
    Vector2 LayoutAsChild(Vector2 parentSize, Vector2 parentPivot);
    Vector2 authoredPivot() const { return pivot_; }
    void ApplyTree();

private:
    struct ParentRect {
        Vector2 size, pivot;
    };
    ParentRect GetParentRect() const;
    Vector2 SizeFor(Vector2 parentSize) const;
    void ApplySelf();
    void ApplyChildren(Vector2 mySize);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 pivot_{0.5f, 0.5f};

    // What the last layout wrote, to tell our own writes from outside moves of the Transform.
    bool applied_ = false;
    Vector2 appliedLocal_, appliedRef_, appliedAnchored_;
};

}  // namespace engine
