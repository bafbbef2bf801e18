/*
 * Fetches the event bus for the menus and turns a missing one into an exception that names the
 * caller.
 */
#include "menus/MenuBus.h"

#include <stdexcept>
#include <string>

#include "framework/events/EventRunner.h"

namespace menus {

Tandrix::Managers::Events::EventManager& Bus(const char* caller) {
    auto* bus = Tandrix::Managers::Events::EventRunner::Bus();
    if (!bus) throw std::logic_error(std::string(caller) + ": the event bus does not exist yet");
    return *bus;
}

void RegisterOnce(const char* caller, Tandrix::Managers::Events::EventTypes type,
                  const Tandrix::Managers::Events::EventHandler& handler) {
    auto& bus = Bus(caller);
    // Removing first keeps a repeated start-up from adding a second entry for the same handler.
    bus.Unregister(type, handler);
    bus.Register(type, handler, false);
}

}  // namespace menus
