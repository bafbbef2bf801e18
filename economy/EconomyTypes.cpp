/*
 * Registers the economy's behaviours, assets and drop enum with the engine under text names, along
 * with one method that authored events can call. It has to run before anything looks these types
 * up by name.
 */
#include "economy/EconomyTypes.h"

#include "economy/CurrencyDropElement.h"
#include "economy/CurrencyDropElementController.h"
#include "economy/CurrencyDropManager.h"
#include "economy/CurrencyDropText.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyUI.h"
#include "economy/upgrades/ShopLayout.h"
#include "economy/upgrades/UpgradeButton.h"
#include "economy/upgrades/UpgradeItemData.h"
#include "economy/upgrades/UpgradePanel.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

void RegisterEconomyTypes() {
    using namespace QX::GameMechanics::IncrementalIdle;
    // Ties each enumerator to its text name, so a new enumerator needs its own pair here.
    engine::RegisterEnum<CurrencyDropElement>("CurrencyDropElement", {{"Dollar", CurrencyDropElement::Dollar},
                                                                      {"Diamond", CurrencyDropElement::Diamond},
                                                                      {"Coin", CurrencyDropElement::Coin}});
    engine::RegisterType<CurrencyManager>("CurrencyManager");
    engine::RegisterType<CurrencyUI>("CurrencyUI");
    engine::RegisterType<CurrencyDropManager>("CurrencyDropManager");
    engine::RegisterType<CurrencyDropElementController>("CurrencyDropElementController");
    engine::RegisterType<CurrencyDropText>("CurrencyDropText");
    // The upgrade classes live in a nested namespace but are registered under their bare names;
    // the event method below uses the same bare "UpgradeButton".
    engine::RegisterType<UpgradeItemData>("UpgradeItemData");
    engine::RegisterType<UpgradeButton>("UpgradeButton");
    engine::RegisterType<UpgradePanel>("UpgradePanel");
    engine::RegisterType<ShopLayout>("ShopLayout");
    // For authored events (a button's persistent call, an animation event).
    engine::RegisterEventMethod("UpgradeButton", "Upgrade", [](engine::Component& target, const engine::PersistentCall&) {
        // The cast is unchecked, so the target must really be an UpgradeButton. The call's own
        // argument is ignored, and a refused purchase changes nothing.
        static_cast<UpgradeButton&>(target).Upgrade();
    });
}
