#pragma once
// The root of a UI tree drawn over the screen. A root canvas (one with no canvas above it) covers
// the screen: its transform sits at the screen centre with a uniform scale of scaleFactor(), so
// its children are laid out in canvas units and their world positions are screen pixels. Canvases
// draw in ascending sortingOrder (ties in the order they were enabled); within a canvas, in
// hierarchy order, later on top. A canvas under another canvas is laid out as an ordinary element
// of the outer one.

#include "engine/core/Behaviour.h"

namespace engine {

class Canvas final : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0 };
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    // 0 matches the width, 1 the height, in between a logarithmic mix.
    float matchWidthOrHeight = 0.0f;
    // Used by ConstantPixelSize.
    float constantScaleFactor = 1.0f;
    int sortingOrder = 0;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Canvas units per screen pixel, from the current screen size.
    float scaleFactor() const;
    // The canvas rectangle size in canvas units (screen size / scale factor).
    Vector2 size() const;
    bool isRootCanvas() const;
    // Moves the root canvas to cover the screen (the layout pass does this each frame).
    void PlaceOnScreen();
    // Lays out the whole tree now.
    void ForceUpdate();

    uint64_t enableSequence() const { return enableSequence_; }

private:
    uint64_t enableSequence_ = 0;
    mutable bool reportedBadResolution_ = false;
};

}  // namespace engine
