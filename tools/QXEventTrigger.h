#pragma once
// Raises an authored event on request (from an animation event or a UI callback).

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace Tandrix::Utility {

class QXEventTrigger : public engine::Behaviour {
public:
    engine::Event myEvent;

    void Reflect(engine::FieldVisitor& v) override { v.Field("myEvent", myEvent); }
    void Raise() { myEvent.Invoke(); }
};

}  // namespace Tandrix::Utility
