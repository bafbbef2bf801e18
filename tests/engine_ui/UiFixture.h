/*
 * Gives the UI tests a world with one canvas, short builders for elements and images, and a
 * component that records pointer events. Recorders made through Record write to the fixture's
 * single event list, so the order across several elements can be compared. Tests build their tree,
 * queue pointer input, run frames and then read that list.
 */
#pragma once
// A portrait screen whose canvas units equal pixels, and helpers to build small UI trees.

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScriptedPointer.h"
#include "support/TestWorld.h"

namespace uitest {

// Writes "<object>:<event>" for every pointer notification it gets.
class Recorder final : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerClickHandler {
public:
    // Not owned. While it is null, events are not logged, though drag positions are still kept.
    std::vector<std::string>* log = nullptr;
    std::vector<engine::Vector2> dragPositions;
    void Add(const char* what) {
        if (log) log->push_back(sceneObject().name + ":" + what);
    }
    void OnPointerDown(engine::PointerEventData&) override { Add("down"); }
    void OnDrag(engine::PointerEventData& e) override {
        // Kept apart from the log, whose entries hold only the object and event names.
        dragPositions.push_back(e.position);
        Add("drag");
    }
    void OnPointerUp(engine::PointerEventData&) override { Add("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Add("click"); }
};

class UiTest : public test::WorldTest {
protected:
    UiTest() {
        // Set before the canvas exists, so that it starts out on the portrait screen.
        engine::Screen::SetResolution(1080, 1920);
        canvasObj = Make("Canvas");
        canvas = canvasObj->AddComponent<engine::Canvas>();
    }

    // A null parent puts the element straight under the canvas. The default anchors and pivot are
    // central, so pos is the offset between the two centres: {-300, 0} under the canvas lands at
    // (240, 960).
    engine::RectTransform* Element(const std::string& name, engine::Transform* parent, engine::Vector2 pos,
                                   engine::Vector2 size) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent ? parent : &canvasObj->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    engine::Image* ImageAt(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                           engine::Transform* parent = nullptr) {
        return Element(name, parent, pos, size)->sceneObject().AddComponent<engine::Image>();
    }
    Recorder* Record(engine::Component* c) {
        // Goes on the same object as the given component and is added after whatever handlers are
        // already there, which matters to tests where one of them throws.
        auto* r = c->sceneObject().AddComponent<Recorder>();
        r->log = &events;
        return r;
    }
    engine::EventSystem& Ui() { return world.GetSystem<engine::EventSystem>(); }
    // Screen point of the canvas centre.
    static constexpr engine::Vector2 kCentre{540, 960};

    engine::SceneObject* canvasObj = nullptr;
    engine::Canvas* canvas = nullptr;
    std::vector<std::string> events;
};

}  // namespace uitest
