/*
 * Makes the overlay's behaviours and anchor values known to the engine by name.
 * CreateDebuggerOverlay runs this before it builds its tree, because copying the progress template
 * depends on it.
 */
#include "tools/debugger/DebuggerTypes.h"

#include "tools/debugger/Anchors.h"
#include "tools/debugger/QXDebuggerCanvas.h"
#include "tools/debugger/QXDebuggerProgress.h"

namespace Tandrix::Utility::Debugger {

void RegisterDebuggerTypes() {
    // A new anchor needs an entry here as well as a case in AnchorPoint, which otherwise places it
    // at (0, 0).
    engine::RegisterEnum<Anchors>("Anchors", {{"TopLeft", Anchors::TopLeft},
                                              {"TopMid", Anchors::TopMid},
                                              {"TopRight", Anchors::TopRight},
                                              {"MidLeft", Anchors::MidLeft},
                                              {"Middle", Anchors::Middle},
                                              {"MidRight", Anchors::MidRight},
                                              {"BottomLeft", Anchors::BottomLeft},
                                              {"BottomMid", Anchors::BottomMid},
                                              {"BottomRight", Anchors::BottomRight}});
    engine::RegisterType<QXDebuggerCanvas>("QXDebuggerCanvas");
    engine::RegisterType<QXDebuggerProgress>("QXDebuggerProgress");
}

}  // namespace Tandrix::Utility::Debugger
