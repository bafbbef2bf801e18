#include "framework/utility/DeveloperKeys.h"

#include "engine/core/World.h"
#include "engine/platform/KeyBindings.h"

namespace Tandrix::Utility {

DeveloperKeys& DeveloperKeys::Get() { return engine::World::Get().GetSystem<DeveloperKeys>(); }

bool DeveloperKeys::Pressed(engine::Key key) {
    engine::World* w = engine::World::Current();
    const DeveloperKeys* keys = w ? w->FindSystem<DeveloperKeys>() : nullptr;
    return keys && keys->enabled() && engine::KeyBindings::DebugKeyDown(key);
}

}  // namespace Tandrix::Utility
