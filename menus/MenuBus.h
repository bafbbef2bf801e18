#pragma once
// The menus' way onto the root manager's event bus.

#include "framework/events/EventHandler.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventTypes.h"

namespace menus {

// The bus; throws std::logic_error naming the caller when it does not exist yet.
Tandrix::Managers::Events::EventManager& Bus(const char* caller);

// A permanent registration that replaces an earlier identical one, so that a start-up step
// that runs again does not make the handler run twice.
void RegisterOnce(const char* caller, Tandrix::Managers::Events::EventTypes type,
                  const Tandrix::Managers::Events::EventHandler& handler);

}  // namespace menus
