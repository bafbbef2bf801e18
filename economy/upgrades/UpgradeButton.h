#pragma once
// A button that buys one level of an upgrade item: a card with the item's title, "Lv N", the
// effect, the price beside a coin (or "Max"), and a note; dimmed and inert while currency 0
// cannot pay, the note then saying how much is missing. A Button on the same object clicks it.

#include <cstdint>

#include "economy/upgrades/UpgradeItemData.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/events/EventArgs.h"

namespace QX::GameMechanics::IncrementalIdle {

class UpgradeButton : public engine::Behaviour {
public:
    engine::Ref<UpgradeItemData> item;
    engine::Vector2 punch{0.1f, 0.1f};
    int32_t punchVibrato = 6;
    float punchDuration = 0.3f;
    float inactiveAlpha = 0.5f;
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> price;
    // The card's other labels, all optional: the item's title, its effect at the current
    // level, the coin beside the price (hidden at the top level) and a note saying why the card
    // is dimmed, or that a boost lasts until the level is won.
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> effectLabel;
    engine::Ref<engine::Image> coin;
    engine::Ref<engine::Text> note;
    engine::Ref<engine::CanvasGroup> group;
    engine::TweenHandle punchTween;

    // Takes the panel group, registers the refreshes (once, however often it runs) and refreshes.
    void Initialize();
    // Refresh; also the handler of LevelLoaded and CurrencySpent.
    void SetupUI(Tandrix::Managers::Events::EventArgs* args = nullptr);
    void UpdateButton() { SetupUI(); }
    // The click: buys a level and punches, or does nothing when the purchase is refused.
    void Upgrade();
    // Whether the refresh would make the button usable now.
    bool Usable() const;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void UnregisterRefreshes();

    int clickListener_ = 0;
};

}  // namespace QX::GameMechanics::IncrementalIdle
