#pragma once
// The publisher SDK hook: reports completed and failed levels, with the stored "Level", to the
// analytics SDK. Level starts are reported by the level progression on the first touch.

#include "engine/core/Reflect.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/MonoSingleton.h"

namespace Tandrix::Managers {

class SDKManager : public Utility::MonoSingleton<SDKManager> {
public:
    bool isInitialized = false;

    // Registers the level handlers on the root manager's bus, once. Throws std::logic_error
    // when the bus does not exist yet.
    void Initialize();

    void LogLevelStartEvent(Events::EventArgs* levelNumber);
    void LogLevelFailEvent(Events::EventArgs* levelNumber);
    void LogLevelCompleteEvent(Events::EventArgs* levelNumber);

    void Reflect(engine::FieldVisitor& v) override { v.Field("isInitialized", isInitialized); }
};

}  // namespace Tandrix::Managers
