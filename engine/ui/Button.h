#pragma once
// A push button: a press and release on it raise onClick.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button final : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Clicks from code (keyboard shortcuts, the autopilot): honours interactable.
    void Click();
};

}  // namespace engine
