/*
 * Stores how a hierarchy row looks: text colour, font style and background for an active object, a
 * second set for an inactive one, and a flag beside that second set. The constructors fill only
 * the active set, and Reflect hands each field to a visitor under its own name.
 */
#pragma once
// Colours for an authoring tool's scene-hierarchy rows; nothing happens at run time.

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

namespace Scripts::Utility {

class HierarchyHighlighter : public engine::Behaviour {
public:
    static constexpr engine::Color DEFAULT_BACKGROUND_COLOR{0.76f, 0.76f, 0.76f, 1.0f};
    static constexpr engine::Color DEFAULT_BACKGROUND_COLOR_INACTIVE{0.306f, 0.396f, 0.612f, 1.0f};
    static constexpr engine::Color DEFAULT_TEXT_COLOR{0.0f, 0.0f, 0.0f, 1.0f};

    // Active State
    engine::Color Text_Color = DEFAULT_TEXT_COLOR;
    engine::FontStyle TextStyle = engine::FontStyle::Normal;
    engine::Color Background_Color = DEFAULT_BACKGROUND_COLOR;
    // Inactive State
    bool Custom_Inactive_Colors = false;
    engine::Color Text_Color_Inactive = DEFAULT_TEXT_COLOR;
    engine::FontStyle TextStyle_Inactive = engine::FontStyle::Normal;
    engine::Color Background_Color_Inactive = DEFAULT_BACKGROUND_COLOR_INACTIVE;

    HierarchyHighlighter() = default;
    // The text stays black in the normal style, and the inactive set keeps its defaults.
    explicit HierarchyHighlighter(engine::Color background) : Background_Color(background) {}
    HierarchyHighlighter(engine::Color background, engine::Color text,
                         engine::FontStyle style = engine::FontStyle::Normal)
        : Text_Color(text), TextStyle(style), Background_Color(background) {}

    void Reflect(engine::FieldVisitor& v) override;
};

}  // namespace Scripts::Utility
