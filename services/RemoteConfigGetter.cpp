/*
 * Refreshes each listed variable at initialisation and again on every LevelLoaded event, both
 * through the same walk of the list.
 */
#include "services/RemoteConfigGetter.h"

#include <stdexcept>

#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"

namespace Tandrix::Variables {

void RemoteConfigGetter::Initialize() {
    Managers::MainManager* root = Managers::MainManager::Existing();
    Initialize(root ? root->EventManager() : nullptr);
}

void RemoteConfigGetter::Initialize(Managers::Events::EventManager* bus) {
    // Tested before anything else, so a failed call leaves no handler registered and no variable
    // refreshed.
    if (!bus)
        throw std::logic_error(
            "RemoteConfigGetter on " + sceneObject().name +
            ": there is no event bus yet; initialise it after the root manager has started");
    bus->Register(Managers::Events::EventTypes::LevelLoaded,
                  Managers::Events::EventHandler::Of(this, &RemoteConfigGetter::OnLevelLoaded));
    // Without this first pass, the variables would wait for the next LevelLoaded.
    GetVariablesFromRemote();
}

void RemoteConfigGetter::OnLevelLoaded(Managers::Events::EventArgs*) {
    GetVariablesFromRemote();
}

void RemoteConfigGetter::GetVariablesFromRemote() {
    for (size_t i = 0; i < variables.size(); ++i) variables[i]->GetFromRemote();
}

}  // namespace Tandrix::Variables
