/*
 * Turns UI images, text and world labels into coloured triangles in screen pixels, with y pointing
 * up, and draws them in few calls. Draw and DrawLabels each start an empty vertex list, let the
 * Add functions fill it through Quad and Tri, and end in Submit, which uploads the list and draws
 * it batch by batch. UseTexture decides where a batch ends and has to run before the first
 * triangle that depends on it. Depth testing is off, so list order alone decides what covers what.
 * Init must have succeeded before anything is drawn.
 */
#include "engine/render/gl/detail/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/detail/GlUtil.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::gl::detail {
namespace {

// These travel as a float per vertex and are compared as 0, 1 and 2 in kUiFragment, so both places
// must change together. A solid vertex never reads the texture, which lets it sit in a batch of
// any texture.
constexpr float kSolid = 0, kGlyph = 1, kTextured = 2;

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = int(aMode + 0.5);
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (vMode == 0) {
        fragColor = vColor;
    } else if (vMode == 1) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
    } else {
        fragColor = vColor * texture(uTexture, vUv);
    }
}
)";

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

// How far a ray from c along d stays inside the unit square.
float ExitDistance(Vector2 c, Vector2 d) {
    // Each axis the ray moves along gives the distance to the side it heads for, and the nearest
    // wins: from (0.5, 0.5) along (1, 0) that is 0.5. The thresholds matter when c lies on a side:
    // a rounding residue such as d.x = -4e-8 at c.x = 0 would otherwise give 0 and collapse the
    // ray.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1.0f - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1.0f - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return t;
}

}  // namespace

UiDrawer::~UiDrawer() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

// Keeps a pointer to font, which must outlive the drawer. An atlas that is not loaded is no
// failure: Init still returns true, and text is skipped while font_ is null.
bool UiDrawer::Init(const FontAtlas& font) {
    program_ = BuildProgram("ui", kUiVertex, kUiFragment);
    if (!program_) return false;
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    glUseProgram(program_);
    // Unit 0 is the one Submit activates. glUniform1i acts on the program in use, so glUseProgram
    // has to come first.
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The byte offsets below mean two floats of position, two of uv, four of colour and one of
    // mode, the order in which Tri fills a Vertex. Each pointer call also records the buffer bound
    // at that moment, so vbo_ must be bound already.
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
    glBindVertexArray(0);
    if (font.loaded()) {
        font_ = &font;
        glGenTextures(1, &fontTexture_);
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

// Solid quads (t == 0) join whatever batch is open, and a batch that is still only solid takes the
// first real texture. A panel, sprite A, another panel and sprite A again make one batch; text
// after them opens a second. Batches are only appended, so paint order is kept.
void UiDrawer::UseTexture(GLuint t) {
    if (!batches_.empty() && (batches_.back().texture == t || t == 0)) return;
    if (!batches_.empty() && batches_.back().texture == 0) {  // only solid quads so far: adopt
        batches_.back().texture = t;
        return;
    }
    batches_.push_back({t, static_cast<int>(vertices_.size()), 0});
}

void UiDrawer::Tri(const Frame& f, Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc, Color col,
                   float mode) {
    for (int k = 0; k < 3; ++k) {
        Vector2 p = f.At(k == 0 ? a.x : k == 1 ? b.x : c.x, k == 0 ? a.y : k == 1 ? b.y : c.y);
        Vector2 uv = k == 0 ? ua : k == 1 ? ub : uc;
        vertices_.push_back({p.x, p.y, uv.x, uv.y, col.r, col.g, col.b, col.a, mode});
    }
    // Needs an open batch, so UseTexture must have been called since the lists were cleared.
    batches_.back().count += 3;
}

// (u0, v0) belongs to the corner (s0, t0) and (u1, v1) to the opposite one. As t points up and
// texture rows run down, callers usually pass a v0 larger than v1.
void UiDrawer::Quad(const Frame& f, float s0, float t0, float s1, float t1, float u0, float v0, float u1, float v1,
                    Color col, float mode) {
    Tri(f, {s0, t0}, {s1, t0}, {s1, t1}, {u0, v0}, {u1, v0}, {u1, v1}, col, mode);
    Tri(f, {s0, t0}, {s1, t1}, {s0, t1}, {u0, v0}, {u1, v1}, {u0, v1}, col, mode);
}

// Items are painted in list order, later ones on top; a graphic that is neither an Image nor a
// Text is passed over. Returns the number of draw calls.
int UiDrawer::Draw(const std::vector<UiDrawItem>& items, int width, int height, TextureCache& textures) {
    vertices_.clear();
    batches_.clear();
    screenW_ = width;
    screenH_ = height;
    for (const UiDrawItem& item : items) {
        if (!item.graphic) continue;
        if (auto* image = dynamic_cast<const Image*>(item.graphic))
            AddImage(item, *image, textures);
        else if (auto* text = dynamic_cast<const Text*>(item.graphic))
            AddText(item, *text);
    }
    return Submit(&textures);
}

int UiDrawer::DrawLabels(const std::vector<WorldLabel>& labels, int width, int height) {
    vertices_.clear();
    batches_.clear();
    screenW_ = width;
    screenH_ = height;
    if (!font_) return 0;
    for (const WorldLabel& label : labels) {
        const Text& text = *label.text;
        if (text.text.empty() || label.pixelSize <= 0) continue;
        FontAtlas::Face face = FontAtlas::Bold;  // thin strokes get lost over the scene
        float k = label.pixelSize / FontAtlas::kBakeSize;
        // The box hugs the text so that it is centred on the object whatever the alignment says;
        // where it goes on the screen was decided when the labels were laid out.
        const float W = label.size.x, H = label.size.y;
        // Keeps the column and forces the middle row: an alignment of value 8 has column 2 and
        // becomes MiddleLeft + 2. This relies on the enum listing three columns per row.
        TextAnchor centred = static_cast<TextAnchor>(static_cast<int>(TextAnchor::MiddleLeft) +
                                                     static_cast<int>(text.alignment) % 3);
        const Vector2 c = label.centre;
        Vector2 origin = c - Vector2{W * 0.5f, H * 0.5f};
        Color shade{0.05f, 0.06f, 0.1f, 0.85f * label.color.a};
        const float o = label.outline();
        // The diagonals use 0.7 because (0.7, 0.7) is about 0.99 long, so the outline is equally
        // thick all round. The eight dark copies go in before the coloured one, which has to end
        // up on top.
        static const Vector2 kAround[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (Vector2 d : kAround)
            AddTextBlock({origin + d * o, {1, 0}, {0, 1}}, W, H, k, face, centred, text.text, shade);
        AddTextBlock({origin, {1, 0}, {0, 1}}, W, H, k, face, centred, text.text, label.color);
    }
    return Submit(nullptr);
}

int UiDrawer::Submit(TextureCache* textures) {
    if (vertices_.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(screenW_), static_cast<float>(screenH_));
    glBindVertexArray(vao_);
    UploadDynamic(GL_ARRAY_BUFFER, vbo_, capacity_, vertices_.data(),
                  static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)));
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Batch& b : batches_) {
        // UseTexture opens a batch before it is known whether anything will be drawn; a fill of 0
        // or a wide-open iris can leave it empty.
        if (!b.count) continue;
        // White() may create its texture and bind it, but it runs before this bind, so the batch's
        // texture is the one that stays. DrawLabels passes no cache, and its batches use the font
        // texture.
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : textures ? textures->White().id : fontTexture_);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++calls;
    }
    glBindVertexArray(0);
    // Depth testing and face culling stay off after this; code that draws later and needs them
    // must turn them on itself.
    glDisable(GL_BLEND);
    return calls;
}

void UiDrawer::AddImage(const UiDrawItem& item, const Image& image, TextureCache& textures) {
    const Vector3* c = item.corners;
    // Corner 0 is the origin, 3 the end of the s axis and 1 the end of the t axis, so (0..1, 0..1)
    // covers the rectangle even when it is rotated or scaled.
    Frame f{XY(c[0]), XY(c[3]) - XY(c[0]), XY(c[1]) - XY(c[0])};
    Color col = item.color;
    const Sprite* sprite = image.sprite.get();
    float mode = kSolid;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool iris = false;
    Vector4 border;
    if (sprite) {
        const GpuTexture& tex = textures.Get(sprite->texture);
        UseTexture(tex.id);
        mode = kTextured;
        const Rect& r = sprite->rect;
        if (r.width > 0 && r.height > 0) {
            // Sprite rectangles count rows from the bottom; images are stored top row first.
            u0 = r.x / tex.width;
            u1 = (r.x + r.width) / tex.width;
            // In a texture 128 high, a rectangle with y = 0 and height 32 gives v0 = 1 and v1 =
            // 0.75, the last quarter of the stored rows.
            v0 = 1.0f - r.y / tex.height;
            v1 = 1.0f - (r.y + r.height) / tex.height;
        } else {
            v0 = 1;
            v1 = 0;
        }
        iris = sprite->texture.find("Iris") != std::string::npos || sprite->texture.find("iris") != std::string::npos;
        border = sprite->border;
    } else {
        UseTexture(0);
    }

    if (iris) {
        // Wide open, the hole holds the whole screen: nothing to cover, and a screen-sized blended
        // quad costs a software renderer as much as the 3D view.
        Vector2 centre = (XY(c[0]) + XY(c[2])) * 0.5f;
        // The hole's radius is half the shorter side. On a 1920 x 1080 screen with the iris
        // centred, far is about 1101, so the early return needs a radius above about 1136.
        float radius = 0.5f * std::min((XY(c[3]) - XY(c[0])).magnitude(), (XY(c[1]) - XY(c[0])).magnitude());
        float far = 0;
        for (Vector2 corner : {Vector2{0, 0}, Vector2{static_cast<float>(screenW_), 0}, Vector2{0, static_cast<float>(screenH_)},
                               Vector2{static_cast<float>(screenW_), static_cast<float>(screenH_)}})
            far = std::max(far, (corner - centre).magnitude());
        if (far < radius * 0.97f) return;  // the texture's soft edge starts just inside the rim
        // The hole shows the game; everything outside it is covered to the screen edges.
        Frame screen{{0, 0}, {static_cast<float>(screenW_), 0}, {0, static_cast<float>(screenH_)}};
        // The iris's bounding box as fractions of the screen. The side strips take the full height
        // and the other two only the span between them, so a translucent colour is not blended
        // twice.
        float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}) / screenW_, x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x}) / screenW_;
        float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}) / screenH_, y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y}) / screenH_;
        if (x0 > 0) Quad(screen, 0, 0, x0, 1, 0, 0, 0, 0, col, kSolid);
        if (x1 < 1) Quad(screen, x1, 0, 1, 1, 0, 0, 0, 0, col, kSolid);
        if (y0 > 0) Quad(screen, x0, 0, x1, y0, 0, 0, 0, 0, col, kSolid);
        if (y1 < 1) Quad(screen, x0, y1, x1, 1, 0, 0, 0, 0, col, kSolid);
        Quad(f, 0, 0, 1, 1, u0, v0, u1, v1, col, mode);
        return;
    }

    if (image.type == Image::Type::Filled) {
        float fill = image.fillAmount();
        if (fill <= 0) return;
        switch (image.fillMethod) {
            case Image::FillMethod::Horizontal: {
                // The texture is cropped by the same fractions as the quad, so the picture is
                // uncovered, not squeezed. With fill 0.25 and origin 1 this gives a = 0.75 and b =
                // 1, the right-hand quarter.
                float a = image.fillOrigin == 1 ? 1 - fill : 0, b = image.fillOrigin == 1 ? 1 : fill;
                Quad(f, a, 0, b, 1, u0 + (u1 - u0) * a, v0, u0 + (u1 - u0) * b, v1, col, mode);
                return;
            }
            case Image::FillMethod::Vertical: {
                float a = image.fillOrigin == 1 ? 1 - fill : 0, b = image.fillOrigin == 1 ? 1 : fill;
                Quad(f, 0, a, 1, b, u0, v0 + (v1 - v0) * a, u1, v0 + (v1 - v0) * b, col, mode);
                return;
            }
            default:
                // A full radial fill leaves the switch and ends at the plain quad at the bottom of
                // the function.
                if (fill >= 1) break;
                AddRadialFill(f, image, u0, v0, u1, v1, col, mode);
                return;
        }
    }

    if (image.type == Image::Type::Sliced && sprite && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)) {
        // Borders keep their size in canvas units (sprite pixels at 100 pixels per unit).
        Rect local = image.rectTransform().rect();
        const GpuTexture& tex = textures.Get(sprite->texture);
        // At 200 pixels per unit this is 0.5, so a 20 pixel border takes 10 units, or s = 0.1 in a
        // rectangle 100 wide. The caps of 0.5 below make the borders of a small rectangle meet in
        // the middle instead of crossing.
        float unitsPerPixel = 100.0f / (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f);
        float w = std::max(local.width, 1e-3f), h = std::max(local.height, 1e-3f);
        float s[4] = {0, std::min(border.x * unitsPerPixel / w, 0.5f), 1 - std::min(border.z * unitsPerPixel / w, 0.5f), 1};
        float t[4] = {0, std::min(border.y * unitsPerPixel / h, 0.5f), 1 - std::min(border.w * unitsPerPixel / h, 0.5f), 1};
        float rw = (u1 - u0) * tex.width, rh = (v0 - v1) * tex.height;  // sprite size in texels
        float us[4] = {u0, u0 + border.x / tex.width, u1 - border.z / tex.width, u1};
        // v falls from the bottom edge to the top one, hence the minus for the lower border (y)
        // and the plus for the upper (w).
        float vs[4] = {v0, v0 - border.y / tex.height, v1 + border.w / tex.height, v1};
        (void)rw;
        (void)rh;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) Quad(f, s[i], t[j], s[i + 1], t[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], col, mode);
        return;
    }
    Quad(f, 0, 0, 1, 1, u0, v0, u1, v1, col, mode);
}

// Builds a fan of triangles round centre in the unit square. Angles are in degrees,
// counter-clockwise from the s axis. AddImage calls it only for fills strictly between 0 and 1.
void UiDrawer::AddRadialFill(const Frame& f, const Image& image, float u0, float v0, float u1, float v1, Color col,
                             float mode) {
    constexpr float kPi = 3.14159265f;
    Vector2 centre{0.5f, 0.5f};
    float lo = 0, range = 360;  // the angles the method covers, in degrees
    int origin = image.fillOrigin & 3;
    switch (image.fillMethod) {
        case Image::FillMethod::Radial90: {
            static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // Each start makes the 90 degrees point into the square: from the top left corner,
            // origin 1, they run from -90 to 0.
            static const float starts[4] = {0, -90, 180, 90};
            centre = corners[origin];
            lo = starts[origin];
            range = 90;
            break;
        }
        case Image::FillMethod::Radial180: {
            static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float starts[4] = {0, -90, 180, 90};
            centre = edges[origin];
            lo = starts[origin];
            range = 180;
            break;
        }
        default: {
            static const float starts[4] = {-90, 0, 90, 180};
            lo = starts[origin];
            range = 360;
            break;
        }
    }
    float sweep = range * image.fillAmount();
    float a0, a1;
    if (range >= 360) {
        a0 = lo;
        a1 = image.fillClockwise ? lo - sweep : lo + sweep;
    } else {
        // Clockwise fills start at the far end of the range: Radial90 at origin 0, half full, goes
        // from 90 down to 45. The full circle above starts at lo either way.
        a0 = image.fillClockwise ? lo + range : lo;
        a1 = image.fillClockwise ? a0 - sweep : a0 + sweep;
    }
    float from = std::min(a0, a1), to = std::max(a0, a1);
    auto uvAt = [&](Vector2 p) { return Vector2{u0 + (u1 - u0) * p.x, v0 + (v1 - v0) * p.y}; };
    auto edgeAt = [&](float deg) {
        Vector2 d{std::cos(deg * kPi / 180), std::sin(deg * kPi / 180)};
        return centre + d * ExitDistance(centre, d);
    };
    // The outline follows the square's edges, so it needs a point only at each corner it passes.
    float cornerAngles[4];
    static const Vector2 sq[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        Vector2 d = sq[i] - centre;
        cornerAngles[i] = std::atan2(d.y, d.x) * 180 / kPi;
    }
    float stops[16];
    int n = 0;
    stops[n++] = from;
    // atan2 answers within -180 to 180 while from and to can lie between -450 and 540, so each
    // corner is tried at several whole turns. The limit of 15 leaves room for the final stop.
    for (float base = -720; base <= 720; base += 360)
        for (float ca : cornerAngles) {
            float a = ca + base;
            if (a > from + 1e-3f && a < to - 1e-3f && n < 15) stops[n++] = a;
        }
    // stops[0] is from and already the smallest, so the sort leaves it alone. With the corners in
    // order, each triangle of the fan has a straight outer side that lies on the square's edge.
    for (int i = 2; i < n; ++i)  // a handful of corner angles: insertion sort
        for (int j = i; j > 1 && stops[j - 1] > stops[j]; --j) std::swap(stops[j - 1], stops[j]);
    stops[n++] = to;
    Vector2 cu = uvAt(centre);
    for (int i = 0; i + 1 < n; ++i) {
        Vector2 p = edgeAt(stops[i]), q = edgeAt(stops[i + 1]);
        Tri(f, centre, p, q, cu, uvAt(p), uvAt(q), col, mode);
    }
}

FontAtlas::Face UiDrawer::FaceOf(const Text& text) {
    return (text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic ||
            text.font.find("Bold") != std::string::npos)
               ? FontAtlas::Bold
               : FontAtlas::Regular;
}

void UiDrawer::AddText(const UiDrawItem& item, const Text& text) {
    if (!font_ || text.text.empty()) return;
    Rect local = text.rectTransform().rect();
    float W = local.width, H = local.height;
    if (W <= 0 || H <= 0) return;
    const Vector3* c = item.corners;
    // Dividing by W and H makes one frame unit one canvas unit, so the text is laid out unscaled
    // and the corners bring in the scale: a 200 wide element shown 400 pixels wide gets 2 pixels
    // per unit.
    Frame f{XY(c[0]), (XY(c[3]) - XY(c[0])) / W, (XY(c[1]) - XY(c[0])) / H};  // in element units
    float k = static_cast<float>(std::max(text.fontSize, 1)) / FontAtlas::kBakeSize;
    AddTextBlock(f, W, H, k, FaceOf(text), text.alignment, text.text, item.color);
}

// Wraps s into lines_ first and places glyphs second, because the vertical position depends on the
// number of lines. Needs a font_. Nothing is clipped, so text that is too tall runs out of the
// box.
void UiDrawer::AddTextBlock(const Frame& f, float W, float H, float k, FontAtlas::Face face, TextAnchor alignment,
                            const std::string& s, Color col) {
    // Lines: explicit breaks, then word wrap at the rectangle's width.
    lines_.clear();
    size_t lineStart = 0, lastSpace = std::string::npos;
    float width = 0, widthAtSpace = 0;
    // i reaches s.size() on purpose: that pass stores the last line, and the ++i in it ends the
    // loop.
    for (size_t i = 0; i <= s.size();) {
        if (i == s.size() || s[i] == '\n') {
            lines_.push_back({lineStart, i, width});
            lineStart = ++i;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        size_t at = i;
        uint32_t cp = FontAtlas::NextCodepoint(s, i);
        const FontAtlas::Glyph* g = font_->Find(face, cp);
        float adv = g ? g->advance * k : 0;
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        // Spaces never force a break and may hang over the edge. With W = 100, letters 30 wide and
        // spaces 10, "ab cd" reaches 130 at d, so "ab" is stored with width 60 and measuring
        // restarts at c. A word with no space before it is cut at the glyph; at > lineStart keeps
        // at least one glyph per line, without which a narrow box would loop forever.
        if (width + adv > W && cp != ' ' && at > lineStart) {
            if (lastSpace != std::string::npos && lastSpace > lineStart) {
                lines_.push_back({lineStart, lastSpace, widthAtSpace});
                i = lastSpace + 1;
            } else {
                lines_.push_back({lineStart, at, width});
                i = at;
            }
            lineStart = i;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        width += adv;
    }

    float lineH = font_->lineHeight(face) * k;
    float total = lineH * static_cast<float>(lines_.size());
    int a = static_cast<int>(alignment);
    int row = a / 3, column = a % 3;  // row 0 upper, 1 middle, 2 lower
    // y points up from the bottom of the box: with H = 100 and total = 40, the middle row starts
    // at 70 and ends at 30.
    float top = row == 0 ? H : row == 1 ? (H + total) * 0.5f : total;
    UseTexture(fontTexture_);
    float baseline = top - font_->ascent(face) * k;
    for (const LineSpan& line : lines_) {
        float pen = column == 0 ? 0 : column == 1 ? (W - line.width) * 0.5f : W - line.width;
        for (size_t i = line.begin; i < line.end;) {
            uint32_t cp = FontAtlas::NextCodepoint(s, i);
            const FontAtlas::Glyph* g = font_->Find(face, cp);
            // A glyph the atlas lacks takes no width, just as in the measuring loop, so the line
            // widths still fit.
            if (!g) continue;
            // Glyphs without a shape add no quad but still move the pen. y1 is the glyph's lower
            // edge, measured downwards from the baseline, and so goes with v1.
            if (g->x1 > g->x0)
                Quad(f, pen + g->x0 * k, baseline - g->y1 * k, pen + g->x1 * k, baseline - g->y0 * k, g->u0, g->v1,
                     g->u1, g->v0, col, kGlyph);
            pen += g->advance * k;
        }
        baseline -= lineH;
    }
}

}  // namespace engine::gl::detail
