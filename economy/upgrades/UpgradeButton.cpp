#include "economy/upgrades/UpgradeButton.h"

#include <string>

#include "economy/CurrencyManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "services/Feedback.h"

namespace QX::GameMechanics::IncrementalIdle {

using namespace Tandrix::Managers::Events;

void UpgradeButton::Reflect(engine::FieldVisitor& v) {
    v.Field("item", item);
    v.Field("punch", punch);
    v.Field("punchVibrato", punchVibrato);
    v.Field("punchDuration", punchDuration);
    v.Field("inactiveAlpha", inactiveAlpha);
    v.Field("level", level);
    v.Field("price", price);
    v.Field("title", title);
    v.Field("effectLabel", effectLabel);
    v.Field("coin", coin);
    v.Field("note", note);
}

void UpgradeButton::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        clickListener_ = button->onClick.AddListener([self = engine::Ref<UpgradeButton>(this)] {
            // A press clicks like every other button of the menus (the audio manager follows the
            // sound switch); the purchase may still be refused.
            Feedback::Sound(Tandrix::Managers::AudioID::Click);
            if (UpgradeButton* b = self.get()) b->Upgrade();
        });
}

void UpgradeButton::OnDestroy() {
    UnregisterRefreshes();
    if (clickListener_)
        if (auto* button = GetComponent<engine::Button>()) button->onClick.RemoveListener(clickListener_);
    clickListener_ = 0;
}

void UpgradeButton::UnregisterRefreshes() {
    EventManager* bus = EventRunner::Bus();
    if (!bus) return;
    EventHandler refresh = EventHandler::Of(this, &UpgradeButton::SetupUI);
    bus->Unregister(EventTypes::LevelLoaded, refresh);
    bus->Unregister(EventTypes::CurrencySpent, refresh);
    bus->Unregister(EventTypes::CurrencyEarned, refresh);
}

void UpgradeButton::Initialize() {
    // A card the game left without an item (a shop of fewer items than cards) is not shown.
    if (!item) {
        UnregisterRefreshes();
        sceneObject().SetActive(false);
        return;
    }
    group = GetComponent<engine::CanvasGroup>();
    if (!group) group = sceneObject().AddComponent<engine::CanvasGroup>();
    // The panel starts at every level load: without this the refreshes would pile up.
    UnregisterRefreshes();
    if (EventManager* bus = EventRunner::Bus()) {
        EventHandler refresh = EventHandler::Of(this, &UpgradeButton::SetupUI);
        bus->Register(EventTypes::LevelLoaded, refresh);
        bus->Register(EventTypes::CurrencySpent, refresh);
        // Coins that arrive can make a card affordable.
        bus->Register(EventTypes::CurrencyEarned, refresh);
    }
    SetupUI();
}

bool UpgradeButton::Usable() const {
    if (!item) return false;
    const CurrencyManager* currencies = CurrencyManager::Current();
    if (!currencies) return false;
    return currencies->CurrencyAmount(0) >= item->CurrentPrice() && item->currentLevel < item->maxLevel;
}

void UpgradeButton::SetupUI(EventArgs*) {
    if (!item) return;
    bool usable = Usable();
    if (group) {
        group->interactable = usable;
        group->alpha = usable ? 1.0f : inactiveAlpha;
    }
    const bool top = item->currentLevel >= item->maxLevel;
    if (level) level->text = "Lv " + std::to_string(item->currentLevel);
    if (price) price->text = top ? "Max" : std::to_string(item->CurrentPrice());
    if (coin) coin->sceneObject().SetActive(!top);
    if (title && !item->title.empty()) title->text = item->title;
    if (effectLabel) effectLabel->text = item->EffectText();
    if (note) {
        const CurrencyManager* currencies = CurrencyManager::Current();
        const int64_t have = currencies ? currencies->CurrencyAmount(0) : 0;
        const int64_t missing = static_cast<int64_t>(item->CurrentPrice()) - have;
        if (top)
            note->text = "Top level";
        else if (missing > 0)
            note->text = "need " + std::to_string(missing) + " more";
        else
            note->text = "until the level is won";
    }
}

void UpgradeButton::Upgrade() {
    if (!item || !item->Upgrade()) return;
    punchTween.Kill(true);
    // Button punches run on real time, so they also play while the game is paused.
    punchTween = engine::Tween::PunchScale(transform(), engine::Vector3{punch.x, punch.y, 0}, punchDuration,
                                           punchVibrato, 1.0f)
                     .SetUpdate(true);
    SetupUI();
}

}  // namespace QX::GameMechanics::IncrementalIdle
