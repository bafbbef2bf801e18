#pragma once
// The base of controls the player presses. A control reacts only while interactable() and every
// panel group above it is interactable.

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    // The graphic that shows the control (optional).
    Ref<Graphic> targetGraphic;

    void Reflect(FieldVisitor& v) override;
    void OnDisable() override;

    bool IsInteractable() const;
    // A press went down on this control and has not been released.
    bool isPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    Selectable() = default;

private:
    bool pressed_ = false;
};

}  // namespace engine
