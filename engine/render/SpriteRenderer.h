#pragma once
// Draws a sprite as a flat quad on the object's XY plane.

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    Ref<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;

    void Reflect(FieldVisitor& v) override;
    Bounds bounds() const override;
};

}  // namespace engine
