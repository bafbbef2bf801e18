#pragma once
// The developer overlay: frame time, the window's frame costs, the level, then the lines the
// running game registers (see GameSetup::debugLines), drawn through the debug overlay canvas. F3
// shows and hides it; --debug starts with it shown. While it is shown the developer shortcuts
// answer (see DeveloperKeys).

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "runner/StartUp.h"

namespace Tandrix::Utility::Debugger {
class QXDebuggerCanvas;
}

namespace Tandrix::Runner {

class DebugHud : public engine::Behaviour {
public:
    bool shown = false;
    // Redraws a few times a second: the overlay's texts are rebuilt by name on each draw.
    float refreshInterval = 0.25f;
    // The game's lines, asked for on each draw.
    std::vector<DebugLines> gameLines;

    void Update() override;
    // Adds the HUD to a new object of the current scene, with the running game's lines.
    static DebugHud* Create(bool shown);
    static DebugHud* Create(bool shown, std::vector<DebugLines> gameLines);

    // The lines of one draw, in order.
    std::vector<std::string> Lines() const;

private:
    void Redraw();
    void Hide();
    engine::Ref<Utility::Debugger::QXDebuggerCanvas> canvas_;
    float sinceRedraw_ = 1e9f;
    float frameTimeSmoothed_ = 0;
    int drawnLines_ = 0;
};

}  // namespace Tandrix::Runner
