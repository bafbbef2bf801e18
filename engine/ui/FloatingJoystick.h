#pragma once
// The on-screen floating joystick. It sits on a touch-area element (an Image that takes hits);
// a press inside the area brings the background up under the finger, dragging moves the handle,
// and the axes report the offset from the background's centre in background radii:
// each axis in [-1, 1], the vector at most of length 1, zero inside the dead zone. Releasing
// hides the background and snaps the axes back to 0.
//
// Keys and gamepads drive the same axes through SetExternalInput, used while no press is held.

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

class FloatingJoystick final : public Behaviour,
                               public IPointerDownHandler,
                               public IDragHandler,
                               public IPointerUpHandler {
public:
    enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    // How far the handle travels from the centre, in background radii.
    float handleRange = 1.0f;
    // Deflections shorter than this (in background radii) read as zero.
    float deadZone = 0.0f;
    AxisOptions axisOptions = AxisOptions::Both;

    void Reflect(FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;

    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    Vector2 Direction() const { return held_ ? input_ : external_; }
    bool isHeld() const { return held_; }

    // Axes from keys or a gamepad: each axis clamped to [-1, 1], the vector to length 1.
    void SetExternalInput(Vector2 axes);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

private:
    void ReleaseStick();
    bool held_ = false;
    Vector2 input_;
    Vector2 external_;
};

}  // namespace engine
