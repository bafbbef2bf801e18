#pragma once
// Pointer notifications delivered by the EventSystem. Positions are screen pixels from the
// lower-left corner of the screen (the window back end flips its top-down y).
//
// A press goes to the first handler of IPointerDownHandler found from the hit element upwards
// through its parents; drags go to the first IDragHandler found from the pressed element; the
// release goes to the element that got the press; a click follows when the release is over the
// same element that got the press.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;               // current position
    Vector2 delta;                  // movement since the previous notification
    Vector2 pressPosition;          // where the press went down
    Ref<SceneObject> pointerEnter;  // the element under the pointer at the last hit test
    Ref<SceneObject> pointerPress;  // the element that got the press (and gets the release)
    Ref<SceneObject> pointerDrag;   // the element that gets the drags
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};

}  // namespace engine
