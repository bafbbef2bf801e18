/*
 * Exposes texture and sprite descriptors to a FieldVisitor and converts a sprite's pixel rect to
 * world units.
 */
#include "engine/render/Texture.h"

namespace engine {

void Texture2D::Reflect(FieldVisitor& v) {
    v.Field("file", file);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("filterMode", filterMode);
    v.Field("wrapMode", wrapMode);
    v.Field("mipmaps", mipmaps);
}

void Sprite::Reflect(FieldVisitor& v) {
    v.Field("texture", texture);
    v.Field("rect", rect);
    v.Field("pivot", pivot);
    v.Field("pixelsPerUnit", pixelsPerUnit);
    v.Field("border", border);
}

Vector2 Sprite::worldSize() const {
    // Guards the division below; otherwise a 200 by 100 rect at 100 pixels per unit gives (2, 1).
    if (pixelsPerUnit <= 0) return {};
    return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit};
}

}  // namespace engine
