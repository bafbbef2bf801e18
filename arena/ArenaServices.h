#pragma once
// Small shared look-ups of the arena: the pool, the bus, level-scoped registration.

#include "framework/events/EventHandler.h"
#include "framework/events/EventTypes.h"
#include "services/PoolingManager.h"

namespace arena {

// The root manager's pool; throws std::runtime_error naming `who` when there is none.
Tandrix::Managers::PoolingManager& Pool(const char* who);
// Registers a level-scoped handler (auto-unregistered at level end); nothing without a bus.
void RegisterLevelHandler(Tandrix::Managers::Events::EventTypes type,
                          const Tandrix::Managers::Events::EventHandler& handler);

}  // namespace arena
