/*
 * Applies the bus's earned and spent events to the currency table: the event's id picks the entry,
 * which then books the amount itself. Initialize has to run first, because it hooks up both
 * handlers and hands each entry its index as its id. Each id lookup passes through the const At,
 * so a bad id throws instead of reaching outside the vector.
 */
#include "economy/CurrencyManager.h"

#include <stdexcept>
#include <string>

#include "engine/core/WorldAccess.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

CurrencyManager* CurrencyManager::Current() {
    if (!engine::CurrentWorldOrNull()) return nullptr;
    MainManager* root = MainManager::Existing();
    return root ? root->CurrencyManager().As<CurrencyManager>() : nullptr;
}

Currency& CurrencyManager::At(int32_t currencyId) {
    // Casting const away is legal because this overload runs on a non-const table, and it keeps
    // the range check in one place.
    return const_cast<Currency&>(static_cast<const CurrencyManager*>(this)->At(currencyId));
}

const Currency& CurrencyManager::At(int32_t currencyId) const {
    // With three currencies, ids 0 to 2 pass, while -1 and 3 throw.
    if (!Has(currencyId))
        throw std::out_of_range(ToString() + ": no currency with id " + std::to_string(currencyId) + " (the table has " +
                                std::to_string(currencies.size()) + ")");
    return currencies[static_cast<size_t>(currencyId)];
}

void CurrencyManager::Initialize() {
    if (EventManager* bus = EventRunner::Bus()) {
        // Unregister first: a second start-up on the same bus must not count every change twice.
        EventHandler earn = EventHandler::Of(this, &CurrencyManager::EarnMoney);
        EventHandler spend = EventHandler::Of(this, &CurrencyManager::SpendMoney);
        bus->Unregister(EventTypes::CurrencyEarned, earn);
        bus->Unregister(EventTypes::CurrencySpent, spend);
        bus->Register(EventTypes::CurrencyEarned, earn);
        bus->Register(EventTypes::CurrencySpent, spend);
    }
    // Runs even without a bus, so the entries still get their ids.
    for (size_t i = 0; i < currencies.size(); ++i) currencies[i].Initialize(static_cast<int32_t>(i));
}

void CurrencyManager::EarnMoney(CurrencyArgs* eventArgs) {
    At(eventArgs->currencyId).Earn(eventArgs->changeAmount);
}

void CurrencyManager::SpendMoney(CurrencyArgs* eventArgs) {
    At(eventArgs->currencyId).Spend(eventArgs->changeAmount);
}
