#pragma once
// Builds a ready debug overlay in a scene: a screen canvas drawn above the game's UI with a
// QXDebuggerCanvas and its progress-bar template (kept inactive under the canvas).

#include "tools/debugger/QXDebuggerCanvas.h"

namespace engine {
class Scene;
}

namespace Tandrix::Utility::Debugger {

constexpr int kDebuggerSortingOrder = 1000;

// Default scene: the active one. The sprites are optional (plain rectangles without them).
QXDebuggerCanvas* CreateDebuggerOverlay(engine::Scene* scene = nullptr,
                                        const StandardControls::Resources& resources = {});
// A progress template under `parent`: a Slider (no handle, not interactable) with a "Title"
// label above its left end.
QXDebuggerProgress* CreateProgressTemplate(const StandardControls::Resources& resources,
                                           engine::Transform* parent);

}  // namespace Tandrix::Utility::Debugger
