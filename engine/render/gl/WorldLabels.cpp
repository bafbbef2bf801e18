#include "engine/render/gl/WorldLabels.h"

#include <algorithm>

#include "engine/core/WorldAccess.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::gl {
namespace {

// The authored font size is the glyph height in pixels on a 1080-pixel-tall screen seen from 30
// units away; nearer labels grow, within these bounds, and farther ones keep the authored size.
constexpr float kReferenceDistance = 30.0f, kReferenceHeight = 1080.0f;
constexpr float kMinScale = 1.0f, kMaxScale = 1.6f;
// Space left between a moved label and what it was moved off.
constexpr float kGap = 4.0f;

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

const Rect* FirstUnder(const Rect& box, const std::vector<Rect>& obstacles) {
    for (const Rect& r : obstacles)
        if (Overlaps(box, r)) return &r;
    return nullptr;
}

// Moves the label off every obstacle it meets, always the same way (down or up); false when it
// would leave the screen that way.
bool Slide(WorldLabel& l, const std::vector<Rect>& obstacles, float height, bool down) {
    const float half = l.box().height * 0.5f;
    // Each obstacle is passed at most once going one way.
    for (size_t pass = 0; pass <= obstacles.size(); ++pass) {
        const Rect* hit = FirstUnder(l.box(), obstacles);
        if (!hit) return true;
        l.centre.y = down ? hit->yMin() - half - kGap : hit->yMax() + half + kGap;
        if (l.centre.y - half < 0 || l.centre.y + half > height) return false;
    }
    return !FirstUnder(l.box(), obstacles);
}

}  // namespace

Rect WorldLabel::box() const {
    const float o = outline();
    return {centre.x - size.x * 0.5f - o, centre.y - size.y * 0.5f - o, size.x + 2 * o, size.y + 2 * o};
}

Vector2 WorldLabelSize(const FontAtlas& font, std::string_view text, float pixelSize) {
    float widest = 0;
    int lines = 1;
    size_t longest = 0;
    for (size_t a = 0, b; a <= text.size(); a = b + 1) {
        b = std::min(text.find('\n', a), text.size());
        std::string_view line = text.substr(a, b - a);
        if (font.loaded()) widest = std::max(widest, font.MeasureLine(FontAtlas::Bold, line, pixelSize));
        longest = std::max(longest, line.size());
        if (b < text.size()) ++lines;
    }
    if (!font.loaded())
        return {0.75f * pixelSize * static_cast<float>(longest),
                1.25f * pixelSize * static_cast<float>(lines)};
    // Rounding must not wrap the widest line.
    return {widest + 1.0f, font.lineHeight(FontAtlas::Bold) * (pixelSize / FontAtlas::kBakeSize) *
                               static_cast<float>(lines)};
}

void LabelObstacles(const std::vector<UiDrawItem>& overlay, float width, float height,
                    std::vector<Rect>& out) {
    out.clear();
    for (const UiDrawItem& it : overlay) {
        // Dimmed cards count too: a label under one reads poorly.
        if (it.color.a < 0.3f) continue;
        if (!dynamic_cast<const Image*>(it.graphic) && !dynamic_cast<const Text*>(it.graphic)) continue;
        const float x0 = std::min(it.corners[0].x, it.corners[2].x),
                    x1 = std::max(it.corners[0].x, it.corners[2].x);
        const float y0 = std::min(it.corners[0].y, it.corners[2].y),
                    y1 = std::max(it.corners[0].y, it.corners[2].y);
        if ((x1 - x0) * (y1 - y0) > width * height * 0.25f) continue;
        if (auto* t = dynamic_cast<const Text*>(it.graphic); t && t->text.empty()) continue;
        out.push_back({x0, y0, x1 - x0, y1 - y0});
    }
}

void PlaceWorldLabel(WorldLabel& l, const std::vector<Rect>& obstacles, float width, float height) {
    // A label whose object is on screen, or about to come onto it, stays whole on screen (a
    // castle at the top edge).
    const Rect box = l.box();
    if (l.centre.x >= -box.width && l.centre.x <= width + box.width && l.centre.y >= -box.height &&
        l.centre.y <= height + box.height) {
        const float hw = box.width * 0.5f, hh = box.height * 0.5f;
        l.centre.x = std::clamp(l.centre.x, std::min(hw, width * 0.5f), std::max(width - hw, width * 0.5f));
        l.centre.y =
            std::clamp(l.centre.y, std::min(hh, height * 0.5f), std::max(height - hh, height * 0.5f));
    }
    if (obstacles.empty() || !FirstUnder(l.box(), obstacles)) return;
    const Vector2 start = l.centre;
    if (Slide(l, obstacles, height, true)) return;
    l.centre = start;
    if (Slide(l, obstacles, height, false)) return;
    l.centre = start;  // boxed in: left where it was
}

void LayOutWorldLabels(World& world, const Camera& cam, const FontAtlas& font,
                       const std::vector<UiDrawItem>* overlay, float width, float height,
                       WorldLabelScratch& scratch, std::vector<WorldLabel>& out) {
    out.clear();
    scratch.texts.clear();
    for (const auto& scene : engine::ScenesOf(world))
        scene->ForEachObject([&](SceneObject* o) {
            if (o->activeInHierarchy() && cam.cullingMask.Contains(o->layer)) o->GetComponents(scratch.texts);
        });
    for (const Text* t : scratch.texts) {
        if (!t->enabled() || t->text.empty() || t->color.a <= 0 || t->canvas()) continue;
        Vector3 s = cam.WorldToScreenPoint(t->transform().position(), width, height);
        if (s.z < cam.nearClipPlane) continue;  // behind the camera (or too close to read)
        const float nearness = Mathf::Clamp(kReferenceDistance / s.z, kMinScale, kMaxScale);
        WorldLabel& l = out.emplace_back();
        l.text = t;
        l.centre = {s.x, s.y};
        l.pixelSize = static_cast<float>(std::max(t->fontSize, 1)) * (height / kReferenceHeight) * nearness;
        l.size = WorldLabelSize(font, t->text, l.pixelSize);
        l.color = t->color;
    }
    if (out.empty()) return;
    if (overlay)
        LabelObstacles(*overlay, width, height, scratch.obstacles);
    else
        scratch.obstacles.clear();
    for (WorldLabel& l : out) PlaceWorldLabel(l, scratch.obstacles, width, height);
}

}  // namespace engine::gl
