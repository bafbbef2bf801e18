#pragma once
// The developer overlay: frame time, level, every team's stack and every castle's hit points,
// drawn through the debug overlay canvas. F3 shows and hides it; --debug starts with it shown.
// While it is shown the developer shortcuts answer (see DeveloperKeys).

#include "engine/core/Behaviour.h"

namespace Tandrix::Utility::Debugger {
class QXDebuggerCanvas;
}

namespace app {

class DebugHud : public engine::Behaviour {
public:
    bool shown = false;
    // Redraws a few times a second: the overlay's texts are rebuilt by name on each draw.
    float refreshInterval = 0.25f;

    void Update() override;
    // Adds the HUD to a new object of the manager scene.
    static DebugHud* Create(bool shown);

private:
    void Redraw();
    void Hide();
    engine::Ref<Tandrix::Utility::Debugger::QXDebuggerCanvas> canvas_;
    float sinceRedraw_ = 1e9f;
    float frameTimeSmoothed_ = 0;
    int drawnLines_ = 0;
};

}  // namespace app
