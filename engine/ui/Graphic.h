#pragma once
// The base of everything a canvas draws: a colour and whether it takes pointer hits.

#include "engine/core/Behaviour.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    // Takes pointer hits (and so blocks what lies under it).
    bool raycastTarget = true;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;

    // The element's rectangle transform (added on creation when missing).
    RectTransform& rectTransform() const;
    // The nearest canvas above (or on) this element, or nullptr.
    Canvas* canvas() const;
    // Whether a screen point falls on this graphic's rectangle.
    virtual bool Raycast(Vector2 screenPoint) const;

protected:
    Graphic() = default;
};

}  // namespace engine
