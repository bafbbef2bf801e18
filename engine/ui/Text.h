/*
 * Holds the content and style of a text label on top of Graphic, with no layout or drawing code
 * here.
 */
#pragma once
// A text label.

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// Three columns per row: value / 3 is the row and value % 3 the column, so MiddleRight is 5.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text final : public Graphic {
public:
    std::string text;
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;

    Text() { color = Color(0.19607843f, 0.19607843f, 0.19607843f, 1.0f); }
    void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
