/*
 * Switches the shop between its authored placement and a computed bottom row as the screen's shape
 * changes. Awake records the authored rectangles, and Update passes the current screen size to
 * Layout each frame. Layout moves things only when the shape differs from the last one applied, so
 * Awake must come before the first Layout.
 */
#include "economy/upgrades/ShopLayout.h"

#include <algorithm>

#include "engine/core/Subsystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace QX::GameMechanics::IncrementalIdle {

void ShopLayout::Reflect(engine::FieldVisitor& v) {
    v.Field("rowMargin", rowMargin);
    v.Field("gap", gap);
}

void ShopLayout::Awake() {
    auto* rt = GetComponent<engine::RectTransform>();
    if (!rt) return;
    column_ = {rt->anchorMin(), rt->anchorMax(), rt->anchoredPosition(), rt->sizeDelta()};
    cards_.clear();
    for (int i = 0; i < transform().childCount(); ++i)
        if (auto* c = transform().GetChild(i)->sceneObject().GetComponent<engine::RectTransform>())
            cards_.push_back(c->anchoredPosition());
}

void ShopLayout::Update() {
    if (auto* events = engine::FindSystem<engine::EventSystem>(engine::CurrentWorld()))
        Layout(events->screenWidth(), events->screenHeight());
}

void ShopLayout::Layout(int w, int h) {
    // A square screen counts as wide: only a height above the width gives the row.
    const int want = h > w ? 1 : 0;
    if (want == state_) return;
    auto* rt = GetComponent<engine::RectTransform>();
    if (!rt) return;
    // Stored only once the rectangle is found, so a call without one is tried again.
    state_ = want;
    std::vector<engine::RectTransform*> cards;
    for (int i = 0; i < transform().childCount(); ++i)
        if (auto* c = transform().GetChild(i)->sceneObject().GetComponent<engine::RectTransform>()) cards.push_back(c);
    if (want == 0) {
        rt->SetAnchors(column_.anchorMin, column_.anchorMax);
        rt->SetSizeDelta(column_.size);
        rt->SetAnchoredPosition(column_.position);
        // Stops at the shorter list, so a card added after Awake keeps its position.
        for (size_t i = 0; i < cards.size() && i < cards_.size(); ++i) cards[i]->SetAnchoredPosition(cards_[i]);
        return;
    }
    float cardW = 0, cardH = 0;
    for (auto* c : cards) {
        cardW = std::max(cardW, c->sizeDelta().x);
        cardH = std::max(cardH, c->sizeDelta().y);
    }
    const float n = static_cast<float>(cards.size());
    // Three cards 200 wide with a gap of 20 give 640; the max keeps an empty shop at 0, not -20.
    const float rowW = n * cardW + std::max(0.0f, n - 1) * gap;
    rt->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rt->SetSizeDelta({rowW, cardH});
    rt->SetAnchoredPosition({0.0f, rowMargin + 0.5f * cardH});
    // Centres the row on the panel: those three cards land at -220, 0 and 220.
    for (size_t i = 0; i < cards.size(); ++i)
        cards[i]->SetAnchoredPosition({(static_cast<float>(i) - 0.5f * (n - 1)) * (cardW + gap), 0.0f});
}

}  // namespace QX::GameMechanics::IncrementalIdle
