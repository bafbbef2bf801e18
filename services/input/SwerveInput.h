#pragma once
// Swerve control: drag deltas in screen pixels times the sensitivity (axis units per screen
// width). One record is reused for every event it raises.

#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "framework/events/EventArgs.h"
#include "services/input/InputControl.h"

class SwerveInput : public InputControl,
                    public engine::IPointerDownHandler,
                    public engine::IDragHandler,
                    public engine::IPointerUpHandler {
public:
    float sensitivity = 1.0f;
    engine::Vector3 lastPosition;
    Tandrix::Managers::Events::Vector3Args axisArgs;
    engine::Ref<engine::Image> inputArea;

    void Reflect(engine::FieldVisitor& v) override { v.Field("sensitivity", sensitivity); }

    // Turns the sensitivity into axis units per pixel of the current screen width.
    void Initialize() override;
    void SetInput(bool enabled) override;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};
