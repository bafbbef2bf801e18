#pragma once
// An on/off switch with a sliding knob. Releasing a touch that went down on it flips the value,
// swaps the knob's sprite at once, slides the knob on real time and reports the new value. The
// track (the Image on the toggle's own object) takes onColor or offColor, so on and off read at a
// glance even without sprites.

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

class QXToggle : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    bool value = false;
    engine::Ref<engine::Image> icon;  // the knob
    engine::Ref<engine::Sprite> activeSprite;
    engine::Ref<engine::Sprite> passiveSprite;
    engine::Vector2 disablePosition;
    engine::Vector2 enabledPosition;
    float transitionDuration = 0.4f;
    engine::Ease ease = engine::Ease::InOutBack;
    std::function<void(bool)> onValueChanged;
    engine::TweenHandle transition;
    engine::Color onColor{0.2f, 0.72f, 0.4f, 1.0f};
    engine::Color offColor{0.32f, 0.32f, 0.37f, 1.0f};

    void Reflect(engine::FieldVisitor& v) override;

    // Shows the value at once (no slide) and keeps the callback.
    void Setup(bool isEnabled, std::function<void(bool)> onValueChanged);
    void MoveKnob(engine::Vector2 position);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

private:
    void ShowSprite();
};
