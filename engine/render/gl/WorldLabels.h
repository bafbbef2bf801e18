#pragma once
// Where the world labels (a Text not under a Canvas: a castle's hit points) go on the screen.
// CPU only, so the placement can be checked without a GL context.
//
// A label is centred on its object's world position as the camera sees it, at the authored size
// scaled for the screen and the distance. A label whose object is on screen is kept whole inside
// the screen; then one that would sit under a small opaque piece of the overlay (a badge, a
// counter, a button, a card, a short text) is moved just below it, or just above it when below
// there is no room. Whole-screen panels do not count: under a result window the labels may hide.
// The overlay is placed against as it will be drawn, after the moves.

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Camera;
class Text;
class World;
struct UiDrawItem;
}  // namespace engine

namespace engine::gl {

class FontAtlas;

// A label placed on the screen (pixels, origin bottom left).
struct WorldLabel {
    const Text* text = nullptr;
    Vector2 centre;
    Vector2 size;  // of the text block, outline not included
    float pixelSize = 0;
    Color color;

    // The dark outline drawn around the glyphs, in pixels.
    float outline() const { return pixelSize * 0.07f > 1.0f ? pixelSize * 0.07f : 1.0f; }
    // What the label covers on the screen, outline included.
    Rect box() const;
};

// The size of a label's text block at a glyph height, in the bold face labels are drawn with;
// without a loaded font, a generous estimate.
Vector2 WorldLabelSize(const FontAtlas& font, std::string_view text, float pixelSize);

// The screen rectangles labels keep clear of, from the overlay's draw list (out is replaced).
void LabelObstacles(const std::vector<UiDrawItem>& overlay, float width, float height,
                    std::vector<Rect>& out);

// Moves one label whole onto the screen (when its object is on it) and clear of the obstacles.
void PlaceWorldLabel(WorldLabel& label, const std::vector<Rect>& obstacles, float width, float height);

// Lists reused from frame to frame, so laying labels out allocates nothing once they have grown.
struct WorldLabelScratch {
    std::vector<Text*> texts;
    std::vector<Rect> obstacles;
};

// Every label cam sees in the world's loaded scenes on a width x height screen, placed against
// the overlay (nullptr: none); out is replaced.
void LayOutWorldLabels(World& world, const Camera& cam, const FontAtlas& font,
                       const std::vector<UiDrawItem>* overlay, float width, float height,
                       WorldLabelScratch& scratch, std::vector<WorldLabel>& out);

}  // namespace engine::gl
