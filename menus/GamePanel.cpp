/*
 * Keeps the in-game display in step with the game through bus events. Initialize subscribes the
 * handlers and then builds the counters from the currency table. The currency handlers read
 * amounts back from that table, so the counters hold no separate account of their own. Progress
 * events only set progressTarget_, and Update moves the bar towards it frame by frame.
 */
#include "menus/GamePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/CurrencyManager.h"
#include "economy/CurrencyUI.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/core/Destroy.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "framework/managers/MainManager.h"
#include "menus/MenuBus.h"
#include "menus/MenuManager.h"
#include "services/AssetManager.h"

using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventTypes;

void GamePanel::Reflect(engine::FieldVisitor& v) {
    PanelManager::Reflect(v);
    v.Field("settingsButton", settingsButton);
    v.Field("levelText", levelText);
    v.Field("nextLevelText", nextLevelText);
    v.Field("currencyParent", currencyParent);
    v.Field("onScreenJoystick", onScreenJoystick);
    v.Field("progressFill", progressFill);
}

void GamePanel::Initialize() {
    PanelManager::Initialize();
    Appear(nullptr);

    const char* who = "GamePanel.Initialize";
    // Spending and earning share one handler because it redraws the table's current amount and
    // needs no sign or difference.
    menus::RegisterOnce(who, EventTypes::CurrencySpent, EventHandler::Of(this, &GamePanel::SpendMoney));
    menus::RegisterOnce(who, EventTypes::CurrencyEarned, EventHandler::Of(this, &GamePanel::SpendMoney));
    menus::RegisterOnce(who, EventTypes::LevelLoaded, EventHandler::Of(this, &GamePanel::LevelLoaded));
    menus::RegisterOnce(who, EventTypes::LevelStart, EventHandler::Of(this, &GamePanel::Started));
    menus::RegisterOnce(who, EventTypes::ProgressChange, EventHandler::Of(this, &GamePanel::ProgressChanged));

    // Comes last, and its early returns leave the subscriptions above in place.
    BuildCounters();
}

// Without the template or the table the panel runs without counters: a missing counter is a
// cosmetic loss, and aborting here would stop the rest of the start-up.
void GamePanel::BuildCounters() {
    auto* root = Tandrix::Managers::MainManager::Existing();
    auto* assets = root ? root->AssetManager().As<Tandrix::Managers::AssetManager>() : nullptr;
    engine::SceneObject* counterTemplate = assets ? assets->GetPrefab("CurrencyUI") : nullptr;
    if (!counterTemplate) {
        engine::Log(ToString() + ": no template named \"CurrencyUI\", the panel shows no currency counters");
        return;
    }
    CurrencyManager* table = CurrencyManager::Current();
    if (!table) {
        engine::Log(ToString() + ": no currency table, the panel shows no currency counters");
        return;
    }
    // A repeated start-up would otherwise leave the old counters beside the new ones. This happens
    // only after the template and table are found, so a failed rebuild keeps the existing
    // counters.
    for (auto& old : currencyPanels)
        if (CurrencyUI* c = old.get()) engine::Destroy(&c->sceneObject());
    currencyPanels.clear();

    engine::Transform& parent = *currencyParent;
    // Counters are added in table order, which makes a counter's index equal to its currency's
    // index; CounterOf depends on that.
    for (const Currency& currency : table->currencies) {
        engine::SceneObject* copy =
            engine::Instantiate(*counterTemplate, parent.position(), parent.rotation(), &parent);
        CurrencyUI* counter = copy->GetComponent<CurrencyUI>();
        // The copy is already in the scene by now, so it is destroyed before giving up.
        if (!counter) {
            engine::Log(ToString() + ": the \"CurrencyUI\" template has no CurrencyUI, the panel shows no currency counters");
            engine::Destroy(copy);
            return;
        }
        currencyPanels.emplace_back(counter);
        counter->Initialize(currency.currencyImage.get(), currency.currencySign, currency.currencyAmount);
    }
}

CurrencyUI* GamePanel::CounterOf(int32_t currencyId) const {
    // The negative test comes first, because the cast would turn -1 into a huge index.
    if (currencyId < 0 || static_cast<size_t>(currencyId) >= currencyPanels.size()) return nullptr;
    return currencyPanels[static_cast<size_t>(currencyId)].get();
}

void GamePanel::SpendMoney(CurrencyArgs* cData) {
    CurrencyUI* counter = CounterOf(cData->currencyId);
    CurrencyManager* table = CurrencyManager::Current();
    if (!counter || !table || !table->Has(cData->currencyId)) return;
    // The event only says which currency changed; the amount comes from the table, which must
    // therefore be updated before the event is raised.
    const int32_t amount = table->At(cData->currencyId).currencyAmount;
    if (cData->addIncrementally)
        counter->SetCurrencyIncremental(amount);
    else
        counter->SetCurrency(amount);
}

void GamePanel::LevelLoaded(EventArgs*) {
    // The stored level counts from 0: a stored 4 shows "Level 5" and, for the next one, "6".
    const int level = engine::Prefs::GetInt("Level", 0);
    if (engine::Text* t = levelText.get()) t->text = "Level " + std::to_string(level + 1);
    if (engine::Text* t = nextLevelText.get()) t->text = std::to_string(level + 2);
    settingsButton->SetActive(true);
    if (CurrencyManager* table = CurrencyManager::Current())
        for (size_t id = 0; id < table->currencies.size(); ++id)
            if (CurrencyUI* counter = CounterOf(static_cast<int32_t>(id)))
                counter->SetCurrency(table->currencies[id].currencyAmount);
    onScreenJoystick->sceneObject().SetActive(false);
    // A new level starts with nothing taken.
    progressTarget_ = 0;
    // The bar is emptied at once along with the target; otherwise Update would let it slide down
    // from the last level's share.
    if (engine::Image* fill = progressFill.get()) fill->SetFillAmount(0);
}

void GamePanel::Started(EventArgs*) {
    onScreenJoystick->sceneObject().SetActive(true);
}

void GamePanel::ProgressChanged(EventArgs* args) {
    // A value of 250 gives 0.25, and 1500 is held at 1. A record of another type leaves the target
    // as it was.
    if (auto* a = dynamic_cast<Tandrix::Managers::Events::IntArgs*>(args))
        progressTarget_ = std::clamp(static_cast<float>(a->value) / 1000.0f, 0.0f, 1.0f);
}

void GamePanel::Update() {
    engine::Image* fill = progressFill.get();
    if (!fill) return;
    // Eases towards the share done, so a hit reads as a step and not a flicker.
    const float now = fill->fillAmount();
    // The bar covers a fraction of the remaining gap: a 0.025 s frame gives k = 0.2, so from 0
    // towards 0.5 it goes to 0.1, then 0.18. The cap at 1 keeps frames longer than 0.125 s from
    // overshooting. Unscaled time lets it move while the game is paused.
    const float k = std::min(1.0f, engine::Time::unscaledDeltaTime() * 8.0f);
    if (std::fabs(progressTarget_ - now) > 1e-4f) fill->SetFillAmount(now + (progressTarget_ - now) * k);
}

engine::FloatingJoystick* GamePanel::RunningJoystick() {
    auto* root = Tandrix::Managers::MainManager::Existing();
    // Each link is tested before the next is followed, so callers may ask at any time but must
    // accept nullptr.
    auto* menus = root ? root->MenuManager().As<MenuManager>() : nullptr;
    GamePanel* panel = menus ? menus->GetGamePanel() : nullptr;
    return panel ? panel->onScreenJoystick.get() : nullptr;
}
