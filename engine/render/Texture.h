#pragma once
// Texture and sprite descriptors. No pixels are loaded here: the drawing back end loads the image
// file on first use and caches it by path.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture2D : public Asset {
public:
    std::string file;           // image path under content/
    int width = 0, height = 0;  // 0 = take the image's own size
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    bool mipmaps = true;

    void Reflect(FieldVisitor& v) override;
};

// A rectangle of a texture with a pivot, as drawn by sprite renderers and UI images.
class Sprite : public Asset {
public:
    std::string texture;        // image path under content/
    Rect rect;                  // in pixels; an empty rect means the whole image
    Vector2 pivot{0.5f, 0.5f};  // normalised within rect
    float pixelsPerUnit = 100.0f;
    Vector4 border;  // left, bottom, right, top in pixels (nine-slicing)

    void Reflect(FieldVisitor& v) override;

    // Size in world units (rect / pixelsPerUnit); zero for an empty rect.
    Vector2 worldSize() const;
};

}  // namespace engine
