#include "tools/debugger/QXDebuggerProgress.h"

namespace Tandrix::Utility::Debugger {

void QXDebuggerProgress::Reflect(engine::FieldVisitor& v) {
    v.Field("slider", slider);
    v.Field("title", title);
}

void QXDebuggerProgress::Setup(const std::string& objectName, float maxValue, float value, bool showTitle) {
    slider->SetMaxValue(maxValue);
    slider->SetValue(value);
    if (showTitle) {
        // assign + append reuse the label's buffer when a bar is redrawn every frame
        title->text.assign(objectName);
        title->text.append(" :");
    }
    title->sceneObject().SetActive(showTitle);
}

void QXDebuggerProgress::SetValue(float value) {
    slider->SetValue(value);
}

void QXDebuggerProgress::SetMaxValue(float maxValue) {
    slider->SetMaxValue(maxValue);
}

}  // namespace Tandrix::Utility::Debugger
