#pragma once
// An immediate-style debug overlay: call DrawText / DrawToggle / DrawProgress with an element
// name whenever the value changes. The first call with a name builds the element under this
// canvas, later calls only update it. Each kind keeps its own list, searched in creation order
// with exact (case-sensitive) names, so a text and a bar may share a name.
//
// Elements destroyed from outside are forgotten; the next draw with their name builds them anew.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tools/debugger/Anchors.h"
#include "tools/debugger/QXDebuggerProgress.h"
#include "tools/debugger/StandardControls.h"

namespace Tandrix::Utility::Debugger {

class QXDebuggerCanvas : public engine::Behaviour {
public:
    engine::Ref<QXDebuggerProgress> progressPrefab;
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<engine::Ref<engine::Toggle>> toggles;
    std::vector<engine::Ref<QXDebuggerProgress>> progressBars;
    StandardControls::Resources UIresources;

    void Reflect(engine::FieldVisitor& v) override;

    void SetupResources(engine::Sprite* background, engine::Sprite* standard, engine::Sprite* checkmark,
                        engine::Sprite* knob);

    void DrawText(const std::string& objectName, engine::Rect rect, Anchors anchor, const std::string& text,
                  engine::Color clr, int fontSize, engine::FontStyle style);
    // Logs "'<name>' text not founded!" when there is no such text.
    void RemoveText(const std::string& objectName);
    void DrawToggle(const std::string& objectName, engine::Rect rect, Anchors anchor, bool enabled,
                    const std::string& label);
    // Needs progressPrefab (MissingReference otherwise) for a name not drawn before.
    void DrawProgress(const std::string& objectName, engine::Rect rect, Anchors anchor, float value,
                      float maxValue, bool showTitle);
    // Logs "'<name>' progress not founded!" when there is no such bar.
    void RemoveProgress(const std::string& objectName);

    static Anchor GetAnchor(Anchors anchor);
    static void SetRectTransformAnchor(engine::RectTransform& rectTransform, Anchors anchor);

private:
    // Parents, names, anchors, positions and sizes a new element.
    void Place(engine::SceneObject& element, const std::string& objectName, engine::Rect rect,
               Anchors anchor);
};

}  // namespace Tandrix::Utility::Debugger
