#pragma once
// The developer's shortcuts (S or W wins the level, and a game's own, such as a fuller stack) are
// for testing a build, not for players: they answer only when the game was started with --debug
// or while the developer overlay is shown. One per World, so that tests stay apart.

#include "engine/core/Subsystem.h"
#include "engine/platform/Input.h"

namespace engine {
class World;
}

namespace Tandrix::Utility {

class DeveloperKeys final : public engine::Subsystem {
public:
    explicit DeveloperKeys(engine::World&) {}

    bool debugOption = false;   // started with --debug
    bool overlayShown = false;  // the developer overlay is on screen

    bool enabled() const { return debugOption || overlayShown; }

    // The current World's switches, made on first use (off).
    static DeveloperKeys& Get();
    // The key went down this frame, the shortcuts are enabled and the player has not bound the
    // key to an action (KeyBindings::DebugKeyDown); false without a World.
    static bool Pressed(engine::Key key);
};

}  // namespace Tandrix::Utility
