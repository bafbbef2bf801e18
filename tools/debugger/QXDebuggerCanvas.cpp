/*
 * Keeps named texts, toggles and progress bars under the canvas so that a Draw call can be
 * repeated whenever a value changes. Each Draw method looks the name up with FindNamed, creates
 * and places an element only when none is found, and then writes the current values to it. The
 * Remove methods use the same lookup, then drop the list entry and destroy the object. Each kind
 * has its own list, so a text and a toggle may share a name.
 */
#include "tools/debugger/QXDebuggerCanvas.h"

#include <algorithm>

#include "engine/content/Instantiate.h"
#include "engine/core/Destroy.h"
#include "engine/core/Log.h"

namespace Tandrix::Utility::Debugger {

namespace {

// The first live element of the list named `name`; entries whose object is gone are dropped.
template <class T>
typename std::vector<engine::Ref<T>>::iterator FindNamed(std::vector<engine::Ref<T>>& list,
                                                         const std::string& name) {
    // Erasing waits until the loop is over, since it would invalidate the iterators. The scan
    // stops at the first match, so dead entries behind it stay until a search passes them.
    bool dead = false;
    auto found = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
        T* e = it->get();
        if (!e) {
            dead = true;
            continue;
        }
        if (e->sceneObject().name == name) {
            found = it;
            break;
        }
    }
    if (dead) {
        // Erasing shifts the entries, so the match is remembered by pointer and looked up again.
        // In a list of dead, A, B, a search for B finds position 2 and returns position 1.
        T* keep = found != list.end() ? found->get() : nullptr;
        std::erase_if(list, [](const engine::Ref<T>& r) { return !r; });
        found = keep ? std::find(list.begin(), list.end(), keep) : list.end();
    }
    return found;
}

}  // namespace

void QXDebuggerCanvas::Reflect(engine::FieldVisitor& v) {
    v.Field("progressPrefab", progressPrefab);
    v.Field("texts", texts);
    v.Field("toggles", toggles);
    v.Field("progressBars", progressBars);
    v.Field("UIresources", UIresources);
}

// Texts and toggles created later use these sprites. Existing elements are not touched, and
// progress bars are copied from progressPrefab, which stays as it is.
void QXDebuggerCanvas::SetupResources(engine::Sprite* background, engine::Sprite* standard,
                                      engine::Sprite* checkmark, engine::Sprite* knob) {
    UIresources.background = background;
    UIresources.standard = standard;
    UIresources.checkmark = checkmark;
    UIresources.knob = knob;
}

Anchor QXDebuggerCanvas::GetAnchor(Anchors anchor) {
    engine::Vector2 p = AnchorPoint(anchor);
    // One point serves all three, so TopRight pins the element's top right corner to that of its
    // parent, and a position of (-10, -10) moves it inward.
    return {p, p, p};
}

void QXDebuggerCanvas::SetRectTransformAnchor(engine::RectTransform& rectTransform, Anchors anchor) {
    Anchor a = GetAnchor(anchor);
    rectTransform.SetAnchorMin(a.min);
    rectTransform.SetAnchorMax(a.max);
    rectTransform.SetPivot(a.pivot);
}

void QXDebuggerCanvas::Place(engine::SceneObject& element, const std::string& objectName, engine::Rect rect,
                             Anchors anchor) {
    element.transform().SetParent(&transform(), false);
    // FindNamed compares this object name, so renaming the object elsewhere makes the next Draw
    // call create a second element.
    element.name = objectName;
    engine::RectTransform* rt = element.GetComponent<engine::RectTransform>();
    if (!rt) rt = element.AddComponent<engine::RectTransform>();
    SetRectTransformAnchor(*rt, anchor);
    rt->SetAnchoredPosition({rect.x, rect.y});
    rt->SetSizeDelta({rect.width, rect.height});
}

void QXDebuggerCanvas::DrawText(const std::string& objectName, engine::Rect rect, Anchors anchor,
                                const std::string& text, engine::Color clr, int fontSize,
                                engine::FontStyle style) {
    auto it = FindNamed(texts, objectName);
    engine::Text* label;
    if (it != texts.end()) {
        label = it->get();
    } else {
        label = StandardControls::CreateText(UIresources, &transform());
        // The rectangle and anchor count only at creation; to move a label, remove it and draw it
        // again.
        Place(label->sceneObject(), objectName, rect, anchor);
        texts.emplace_back(label);
    }
    label->text = text;
    label->color = clr;
    label->fontSize = fontSize;
    label->fontStyle = style;
}

void QXDebuggerCanvas::RemoveText(const std::string& objectName) {
    auto it = FindNamed(texts, objectName);
    if (it == texts.end()) {
        engine::Log("'" + objectName + "' text not founded!");
        return;
    }
    // The object is fetched before the erase, which invalidates the iterator. With the entry gone
    // first, a later draw of this name makes a new label.
    engine::SceneObject& o = (*it)->sceneObject();
    texts.erase(it);
    engine::Destroy(&o);
}

void QXDebuggerCanvas::DrawToggle(const std::string& objectName, engine::Rect rect, Anchors anchor,
                                  bool enabled, const std::string& label) {
    auto it = FindNamed(toggles, objectName);
    engine::Toggle* toggle;
    if (it != toggles.end()) {
        toggle = it->get();
    } else {
        toggle = StandardControls::CreateToggle(UIresources, &transform());
        Place(toggle->sceneObject(), objectName, rect, anchor);
        toggles.emplace_back(toggle);
    }
    // Written on each call, so a repeated draw replaces a state the user has clicked.
    toggle->SetIsOn(enabled);
    if (auto* text = toggle->GetComponentInChildren<engine::Text>(true)) text->text = label;
}

void QXDebuggerCanvas::DrawProgress(const std::string& objectName, engine::Rect rect, Anchors anchor,
                                    float value, float maxValue, bool showTitle) {
    auto it = FindNamed(progressBars, objectName);
    QXDebuggerProgress* bar;
    if (it != progressBars.end()) {
        bar = it->get();
    } else {
        // Needs progressPrefab to be set. The copy goes under the canvas itself, not under the
        // template's inactive holder.
        bar = engine::Instantiate(*progressPrefab, &transform());
        Place(bar->sceneObject(), objectName, rect, anchor);
        progressBars.emplace_back(bar);
    }
    // The object name doubles as the title, and the maximum is passed before the value.
    bar->Setup(objectName, maxValue, value, showTitle);
}

void QXDebuggerCanvas::RemoveProgress(const std::string& objectName) {
    auto it = FindNamed(progressBars, objectName);
    if (it == progressBars.end()) {
        engine::Log("'" + objectName + "' progress not founded!");
        return;
    }
    engine::SceneObject& o = (*it)->sceneObject();
    progressBars.erase(it);
    engine::Destroy(&o);
}

}  // namespace Tandrix::Utility::Debugger
