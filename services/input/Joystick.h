#pragma once
// A virtual joystick over a full-screen input area: a press places the base under the finger,
// dragging moves the knob up to handlerRange canvas units away (pulling the base along when
// moveable), and the axes are the knob offset / handlerRange. Raises HoldStart, the stationary
// channel on every drag step, and HoldFinish.

#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "framework/events/EventArgs.h"
#include "services/input/InputControl.h"

namespace Tandrix::InputSystem {

class Joystick : public InputControl,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
public:
    float handlerRange = 75.0f;  // authored within [0, 200]
    engine::Ref<engine::CanvasGroup> background;
    engine::Ref<engine::Transform> handler;
    bool moveable = false;
    bool showGraphics = true;
    bool animated = false;
    float showDuration = 2.0f;
    engine::Ease showEase = engine::Eases::kDefault;
    engine::Ease hideEase = engine::Eases::kDefault;
    float overShoot = engine::Eases::kDefaultOvershoot;
    engine::Vector2 startPoint;
    engine::Vector2 inputData;
    engine::Vector2 handlerPoint;
    engine::Vector2 backgroundPosition;
    engine::Vector2 rectSize;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::Image> inputArea;
    engine::Sequence joystickSequence;

    void Reflect(engine::FieldVisitor& v) override;

    void Initialize() override;
    void SetInput(bool enabled) override;
    void SetJoystickVisibility(bool isVisible);

    // A screen pixel position in canvas units from the input area's lower-left corner.
    engine::Vector2 ScreenPosToCanvasPos(engine::Vector2 p) const;
    void UpdateBackgroundPosition();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

private:
    engine::Transform& Base() { return background->transform(); }
    // Reused for every raise: handlers must not keep it.
    Managers::Events::Vector3Args axes_;
};

}  // namespace Tandrix::InputSystem
