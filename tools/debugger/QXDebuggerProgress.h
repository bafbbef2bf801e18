#pragma once
// A labelled progress bar of the debug overlay (the behaviour on its template).

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Tandrix::Utility::Debugger {

class QXDebuggerProgress : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> title;

    void Reflect(engine::FieldVisitor& v) override;

    // The maximum first, so the value is limited by the new range. The title reads
    // "<objectName> :" and is shown exactly when showTitle is set.
    void Setup(const std::string& objectName, float maxValue, float value, bool showTitle);
    void SetValue(float value);
    void SetMaxValue(float maxValue);
};

}  // namespace Tandrix::Utility::Debugger
