#pragma once
// A button that buys one level of an upgrade item: it shows the level and the price (or "Max"),
// and is dimmed and inert while currency 0 cannot pay. A Button on the same object clicks it.

#include <cstdint>

#include "economy/upgrades/UpgradeItemData.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/CanvasGroup.h"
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
