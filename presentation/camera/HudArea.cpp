/*
 * Keeps the list of enabled HUD pieces for the current world and turns their rectangles into a
 * layout. Pieces enter and leave the list as they are enabled and disabled; Measure asks each one
 * for its rectangle and edge, then shrinks the free area from that side.
 */
#include "presentation/camera/HudArea.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

void HudArea::Reflect(engine::FieldVisitor& v) { v.Field("edge", edge); }

void HudArea::OnEnable() {
    auto& list = engine::GetSystem<HudAreaRegistry>(engine::CurrentWorld()).areas;
    // The search keeps a piece from being listed, and so measured, twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void HudArea::OnDisable() {
    if (auto* reg = engine::FindSystem<HudAreaRegistry>(engine::CurrentWorld()))
        std::erase(reg->areas, this);
}

const std::vector<HudArea*>& HudArea::All() { return engine::GetSystem<HudAreaRegistry>(engine::CurrentWorld()).areas; }

bool HudArea::Area(float w, float h, engine::Rect& rect, Edge& on) const {
    if (!isActiveAndEnabled()) return false;
    auto* rt = GetComponent<engine::RectTransform>();
    if (!rt) return false;
    // A piece faded out with its panel is not on the screen.
    for (engine::Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->sceneObject().GetComponent<engine::CanvasGroup>(); g && g->isActiveAndEnabled() && g->alpha <= 0.0f)
            return false;
    rect = rt->screenRect();
    // Written as negated comparisons so that a NaN size is rejected too.
    if (!(rect.width > 0) || !(rect.height > 0)) return false;
    on = edge;
    if (on == Edge::Nearest) {
        // The order must match Edge, since the index is cast to it. On a 1280 by 720 screen, a
        // piece spanning x 500 to 700 and y 640 to 700 gives 20, 640, 500, 580, so Top; a tie goes
        // to the earlier edge.
        const float d[4] = {h - rect.yMax(), rect.yMin(), rect.xMin(), w - rect.xMax()};
        on = static_cast<Edge>(std::min_element(d, d + 4) - d);
    }
    return true;
}

HudLayout HudLayout::Measure(float w, float h) {
    HudLayout out;
    Measure(w, h, out);
    return out;
}

void HudLayout::Measure(float w, float h, HudLayout& out) {
    out.pieces.clear();
    float top = h, bottom = 0, left = 0, right = w;
    for (HudArea* a : HudArea::All()) {
        engine::Rect r;
        HudArea::Edge e;
        if (!a->Area(w, h, r, e)) continue;
        out.pieces.push_back({r, e});
        switch (e) {
            case HudArea::Edge::Top: top = std::min(top, r.yMin()); break;
            case HudArea::Edge::Bottom: bottom = std::max(bottom, r.yMax()); break;
            case HudArea::Edge::Left: left = std::max(left, r.xMax()); break;
            default: right = std::min(right, r.xMin()); break;
        }
    }
    // Bands that meet or cross leave a size of zero, not a negative one.
    out.free = engine::Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}
