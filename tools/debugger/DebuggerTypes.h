#pragma once
// Registers the debug-overlay behaviours and the Anchors enumeration for content files.

namespace Tandrix::Utility::Debugger {
void RegisterDebuggerTypes();
}
