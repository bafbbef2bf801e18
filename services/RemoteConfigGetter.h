#pragma once
// Refreshes a list of remote variables once when initialised and again after every level load.
// The scene content that carries the getter calls Initialize; the framework's start-up does not.

#include <vector>

#include "engine/core/Behaviour.h"
#include "framework/events/EventArgs.h"
#include "services/ScriptableVariable.h"

namespace Tandrix::Managers::Events {
class EventManager;
}

namespace Tandrix::Variables {

class RemoteConfigGetter : public engine::Behaviour {
public:
    std::vector<engine::Ref<ScriptableVariable>> variables;

    void Reflect(engine::FieldVisitor& v) override { v.Field("variables", variables); }

    // Registers OnLevelLoaded on the root manager's bus (permanently), then refreshes at once.
    void Initialize();
    // The same on a given bus; throws std::logic_error when there is none.
    void Initialize(Managers::Events::EventManager* bus);
    void OnLevelLoaded(Managers::Events::EventArgs* args);
    // Every variable's own refresh, in list order.
    void GetVariablesFromRemote();
};

}  // namespace Tandrix::Variables
