#pragma once
// Fits its rectangle to the screen's safe area, once, on its first frame.

#include "engine/core/Behaviour.h"
#include "engine/ui/RectTransform.h"

class SafeArea : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Rect safeArea;
    engine::Vector2 minAnchor;
    engine::Vector2 maxAnchor;

    void Start() override;
    // Anchors of the safe area within a screen; a screen with no area keeps the full rectangle.
    static void AnchorsFor(engine::Rect area, float screenWidth, float screenHeight, engine::Vector2& min,
                           engine::Vector2& max);
};
