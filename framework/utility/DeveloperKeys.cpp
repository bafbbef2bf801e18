/*
 * Answers a shortcut from the current World's own switches. Get asks for them through GetSystem,
 * while Pressed only finds them, so checking a key needs neither a World nor switches.
 */
#include "framework/utility/DeveloperKeys.h"

#include "engine/core/Subsystem.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/KeyBindings.h"

namespace Tandrix::Utility {

DeveloperKeys& DeveloperKeys::Get() { return engine::GetSystem<DeveloperKeys>(engine::CurrentWorld()); }

bool DeveloperKeys::Pressed(engine::Key key) {
    engine::World* w = engine::CurrentWorldOrNull();
    const DeveloperKeys* keys = w ? engine::FindSystem<DeveloperKeys>(*w) : nullptr;
    return keys && keys->enabled() && engine::KeyBindings::DebugKeyDown(key);
}

}  // namespace Tandrix::Utility
