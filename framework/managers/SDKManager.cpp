/*
 * Forwards level results from the event bus to the analytics SDK. Initialize subscribes the
 * handlers on the root manager's bus, so that bus must be created first; from then on each fail or
 * success event sends one report.
 */
#include "framework/managers/SDKManager.h"

#include <optional>
#include <stdexcept>

#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"

namespace Tandrix::Managers {

using Events::EventHandler;
using Events::EventTypes;

void SDKManager::Initialize() {
    if (isInitialized) return;
    Events::EventManager* bus = MainManager::Instance()->EventManager();
    if (!bus) throw std::logic_error("SDKManager.Initialize: the event bus does not exist yet");
    // Registered without auto-unregister: this runs only once, so the level-end sweep must leave
    // the handlers in place.
    bus->Register(EventTypes::LevelStart, EventHandler::Of(this, &SDKManager::LogLevelStartEvent), false);
    bus->Register(EventTypes::LevelFail, EventHandler::Of(this, &SDKManager::LogLevelFailEvent), false);
    bus->Register(EventTypes::LevelSuccess, EventHandler::Of(this, &SDKManager::LogLevelCompleteEvent),
                  false);
    isInitialized = true;
}

void SDKManager::LogLevelStartEvent(Events::EventArgs*) {}

void SDKManager::LogLevelFailEvent(Events::EventArgs*) {
    // The record is ignored; the report carries whatever "Level" holds when the handler runs, or 0
    // if unset.
    engine::AnalyticsSdk::Get().LevelFailed(engine::Prefs::GetInt("Level", 0), std::nullopt, "");
}

void SDKManager::LogLevelCompleteEvent(Events::EventArgs*) {
    engine::AnalyticsSdk::Get().LevelCompleted(engine::Prefs::GetInt("Level", 0), std::nullopt, "");
}

}  // namespace Tandrix::Managers
