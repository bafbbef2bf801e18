/*
 * Keeps one currency's balance in memory and writes it to the stored settings after each change.
 * Initialize has two modes: a resettable currency subscribes Reset to LevelLoaded and does not
 * read the store, while the others load their saved amount. It must run before Earn or Spend,
 * because the id it sets decides which key they write.
 */
#include "economy/Currency.h"

#include <limits>

#include "engine/platform/Prefs.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

using namespace Tandrix::Managers::Events;

int32_t Currency::SaturatingAdd(int32_t a, int32_t b) {
    // Widening to 64 bits keeps the sum exact: 2147483647 + 1 is seen as over the limit and comes
    // back as 2147483647.
    int64_t r = static_cast<int64_t>(a) + b;
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t Currency::SaturatingSub(int32_t a, int32_t b) {
    int64_t r = static_cast<int64_t>(a) - b;
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

void Currency::Reflect(engine::FieldVisitor& v) {
    v.Field("currencyImage", currencyImage);
    v.Field("currencySign", currencySign);
    v.Field("currencyAmount", currencyAmount);
    v.Field("resetOnLevelChange", resetOnLevelChange);
}

std::string Currency::PrefKey() const {
    return "Currency" + std::to_string(currencyId);
}

void Currency::Initialize(int32_t cId) {
    if (resetOnLevelChange) {
        if (EventManager* bus = EventRunner::Bus()) {
            // Start-up may run again on a later bus or in a re-run: never a second reset.
            EventHandler reset = EventHandler::Of(this, &Currency::Reset);
            bus->Unregister(EventTypes::LevelLoaded, reset);
            bus->Register(EventTypes::LevelLoaded, reset);
        }
        // Without a bus the currency still gets its id, but no reset is registered until a later
        // call finds one.
        currencyId = cId;
        return;
    }
    currencyId = cId;
    // Purchases never take an amount below 0, so a stored negative one is damage or an edit.
    currencyAmount = engine::Prefs::GetIntInRange(PrefKey(), 0, 0, INT32_MAX);
}

void Currency::Earn(int32_t earningsAmount) {
    currencyAmount = SaturatingAdd(currencyAmount, earningsAmount);
    SetPlayerPref();
}

void Currency::Spend(int32_t spentAmount) {
    // Saturation guards only the 32-bit limits, so checking that the player can afford the amount
    // belongs to the caller.
    currencyAmount = SaturatingSub(currencyAmount, spentAmount);
    SetPlayerPref();
}

void Currency::Reset(EventArgs*) {
    engine::Prefs::SetInt(PrefKey(), 0);
    currencyAmount = 0;
}

void Currency::SetPlayerPref() const {
    engine::Prefs::SetInt(PrefKey(), currencyAmount);
}
