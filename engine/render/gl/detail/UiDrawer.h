#pragma once
// Private to the GL back end: the canvas draw list turned into one dynamic vertex buffer per
// frame (images with sprites, fills and nine-slicing, text labels from the font atlas), drawn in
// as few calls as the textures allow.

#include "engine/render/gl/detail/GlApi.h"

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/WorldLabels.h"
#include "engine/render/gl/detail/TextureCache.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace engine {
class Image;
}

namespace engine::gl::detail {

// A text label placed in the world, already projected and placed (WorldLabels.h).
using WorldLabel = gl::WorldLabel;

class UiDrawer {
public:
    UiDrawer() = default;
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Needs a current context. A font that did not load leaves labels undrawn (logged by it).
    bool Init(const FontAtlas& font);
    // Draws the items over the current framebuffer; returns the draw calls made.
    int Draw(const std::vector<UiDrawItem>& items, int width, int height, TextureCache& textures);
    // Draws world labels with a dark outline, so they read over any ground; returns draw calls.
    int DrawLabels(const std::vector<WorldLabel>& labels, int width, int height);
    int quadCount() const { return static_cast<int>(vertices_.size() / 6); }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a, mode;
    };
    struct Batch {
        GLuint texture;
        int first, count;
    };
    struct Frame {  // an element's parallelogram on screen, addressed in its own 0..1 square
        Vector2 origin, ex, ey;
        Vector2 At(float s, float t) const { return origin + ex * s + ey * t; }
    };
    struct LineSpan {
        size_t begin, end;
        float width;
    };

    void UseTexture(GLuint t);
    void Tri(const Frame& f, Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc, Color col, float mode);
    void Quad(const Frame& f, float s0, float t0, float s1, float t1, float u0, float v0, float u1, float v1, Color col,
              float mode);
    void AddImage(const UiDrawItem& item, const Image& image, TextureCache& textures);
    void AddRadialFill(const Frame& f, const Image& image, float u0, float v0, float u1, float v1, Color col, float mode);
    void AddText(const UiDrawItem& item, const Text& text);
    // Lays out and adds the glyphs of s inside a W x H box of the frame's units, k units per
    // baked pixel.
    void AddTextBlock(const Frame& f, float W, float H, float k, FontAtlas::Face face, TextAnchor alignment,
                      const std::string& s, Color col);
    static FontAtlas::Face FaceOf(const Text& text);
    int Submit(TextureCache* textures);

    const FontAtlas* font_ = nullptr;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, fontTexture_ = 0;
    GLint screenLoc_ = -1;
    GLsizeiptr capacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<LineSpan> lines_;
    int screenW_ = 1, screenH_ = 1;
};

}  // namespace engine::gl::detail
