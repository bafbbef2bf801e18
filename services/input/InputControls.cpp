/*
 * Turns presses, drags and releases on a screen area into hold events that carry an axis vector.
 * The input manager starts whichever control it is given, and from then on the pointer callbacks
 * drive everything. The joystick reports how far the finger is from its base, so its axes keep
 * their value between drag steps; the swerve control reports only the movement since the previous
 * step. Each control refills its own single argument record before raising an event.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Screen.h"
#include "framework/events/EventRunner.h"
#include "services/input/InputManager.h"
#include "services/input/Joystick.h"
#include "services/input/SwerveInput.h"

using Tandrix::Managers::Events::EventRunner;

// ---- InputManager ------------------------------------------------------------------------------

void InputManager::Initialize() {
    InputControl* control = controlSystem.get();
    if (!control) {
        engine::Log(ToString() + ": no control system, touch input stays off");
        return;
    }
    // Initialize has to come first: both controls fetch their input image there, and SetInput
    // dereferences it.
    control->Initialize();
    control->SetInput(true);
}

// ---- Joystick ----------------------------------------------------------------------------------

namespace Tandrix::InputSystem {

void Joystick::Reflect(engine::FieldVisitor& v) {
    v.Field("handlerRange", handlerRange);
    v.Field("background", background);
    v.Field("handler", handler);
    v.Field("moveable", moveable);
    v.Field("showGraphics", showGraphics);
    v.Field("animated", animated);
    v.Field("showDuration", showDuration);
    v.Field("showEase", showEase);
    v.Field("hideEase", hideEase);
    v.Field("overShoot", overShoot);
}

void Joystick::Initialize() {
    InputControl::Initialize();
    // A joystick without graphics stays invisible through this alpha, since SetJoystickVisibility
    // returns early for it. An animated one starts at scale zero so that the first press can grow
    // it.
    if (!showGraphics) background->alpha = 0.0f;
    if (showGraphics && animated) Base().SetLocalScale(engine::Vector3::zero());
    rectTransform = sceneObject().GetComponent<engine::RectTransform>();
    inputArea = sceneObject().GetComponent<engine::Image>();
    rectSize = rectTransform->rect().size();
}

void Joystick::SetInput(bool enabled) {
    inputArea->raycastTarget = enabled;
    if (!enabled) SetJoystickVisibility(false);
}

// Positions off the screen are clamped to its edge, and a screen without size gives 0 instead of a
// division by zero. Pixel x 960 on a 1920 wide screen maps to 400 in an area 800 units wide.
engine::Vector2 Joystick::ScreenPosToCanvasPos(engine::Vector2 p) const {
    const engine::Vector2 size = rectTransform->rect().size();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const float x = w > 0.0f ? std::clamp(p.x / w, 0.0f, 1.0f) : 0.0f;
    const float y = h > 0.0f ? std::clamp(p.y / h, 0.0f, 1.0f) : 0.0f;
    return {x * size.x, y * size.y};
}

void Joystick::UpdateBackgroundPosition() {
    // Moves the origin from the area's corner to its centre: in an 800 x 600 area the point (400,
    // 300) becomes local (0, 0).
    backgroundPosition = startPoint - rectSize / 2.0f;
    Base().SetLocalPosition(engine::Vector3(backgroundPosition.x, backgroundPosition.y, 0.0f));
}

void Joystick::OnPointerDown(engine::PointerEventData& e) {
    startPoint = ScreenPosToCanvasPos(e.position);
    UpdateBackgroundPosition();
    handler->SetLocalPosition(engine::Vector3::zero());
    SetJoystickVisibility(true);
    axes_.FromVector(engine::Vector3(inputData.x, inputData.y, 0.0f));
    EventRunner::HoldStart(&axes_);
}

void Joystick::OnDrag(engine::PointerEventData& e) {
    handlerPoint = ScreenPosToCanvasPos(e.position);
    engine::Vector2 offset = handlerPoint - startPoint;
    const float d = offset.magnitude();
    // Shortens the offset to the range but keeps its direction. With range 75, a base at x 100 and
    // the finger at x 250, the offset 150 becomes 75 and the x axis 1. The strict comparison also
    // keeps d above zero in the division.
    if (d * d > handlerRange * handlerRange) offset = offset * (handlerRange / d);
    if (moveable && d > handlerRange) {
        // Uses the shortened offset, so the base trails the finger by exactly the range: in the
        // same example it moves to x 175.
        startPoint = handlerPoint - offset;
        UpdateBackgroundPosition();
    }
    handler->SetLocalPosition(engine::Vector3(offset.x, offset.y, 0.0f));
    // A range of 0 leaves no room for the knob: the axes stay at rest.
    inputData = handlerRange > 0.0f ? offset / handlerRange : engine::Vector2(0.0f, 0.0f);
    axes_.FromVector(engine::Vector3(inputData.x, inputData.y, 0.0f));
    EventRunner::Stationary(&axes_);
}

void Joystick::OnPointerUp(engine::PointerEventData&) {
    SetJoystickVisibility(false);
    inputData = engine::Vector2(0.0f, 0.0f);
    axes_.Reset();
    EventRunner::HoldFinish(&axes_);
}

void Joystick::SetJoystickVisibility(bool isVisible) {
    if (!showGraphics) return;
    if (!animated) {
        background->sceneObject().SetActive(isVisible);
        return;
    }
    // A quick press and release can overlap two animations; the old one is killed first so that
    // they don't both drive the same alpha and scale.
    joystickSequence.Kill(false);
    engine::Ref<engine::CanvasGroup> group = background;
    engine::TweenHandle fade =
        engine::Tween::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; },
                          isVisible ? 1.0f : 0.0f, showDuration)
            .SetTarget(background.get());
    engine::TweenHandle scale =
        engine::Tween::Scale(Base(), isVisible ? engine::Vector3::one() : engine::Vector3::zero(), showDuration)
            .SetEase(isVisible ? showEase : hideEase, overShoot);
    engine::Sequence seq = engine::Tween::Sequence();
    seq.Append(fade).Join(scale).SetUpdate(true);
    joystickSequence = seq;
}

}  // namespace Tandrix::InputSystem

// ---- SwerveInput -------------------------------------------------------------------------------

void SwerveInput::Initialize() {
    inputArea = sceneObject().GetComponent<engine::Image>();
    const float width = static_cast<float>(engine::Screen::width());
    if (width > 0.0f) {
        // Overwrites the authored value, so this must run only once per control. A sensitivity of
        // 1 on a 1000 pixel wide screen becomes 0.001, and a 250 pixel drag then adds up to 0.25.
        sensitivity = sensitivity / width;
    } else {
        engine::Log(ToString() + ": the screen has no width, swerve input gives zero axes");
        sensitivity = 0.0f;
    }
}

void SwerveInput::SetInput(bool enabled) {
    inputArea->raycastTarget = enabled;
}

void SwerveInput::OnPointerDown(engine::PointerEventData& e) {
    lastPosition = engine::Vector3(e.position.x, e.position.y, 0.0f);
    axisArgs.x = axisArgs.y = 0.0f;
    EventRunner::HoldStart(&axisArgs);
}

void SwerveInput::OnDrag(engine::PointerEventData& e) {
    axisArgs.x = sensitivity * (e.position.x - lastPosition.x);
    axisArgs.y = sensitivity * (e.position.y - lastPosition.y);
    EventRunner::Stationary(&axisArgs);
    lastPosition = engine::Vector3(e.position.x, e.position.y, 0.0f);
}

void SwerveInput::OnPointerUp(engine::PointerEventData&) {
    axisArgs.x = axisArgs.y = 0.0f;
    EventRunner::HoldFinish(&axisArgs);
}
