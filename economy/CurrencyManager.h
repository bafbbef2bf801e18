#pragma once
// The currency table, a data asset held by the root manager. Its handlers are the first to
// react to CurrencyEarned and CurrencySpent, so every later reader sees the new amount.

#include <vector>

#include "economy/Currency.h"
#include "engine/core/SceneObject.h"
#include "framework/events/EventArgs.h"
#include "framework/managers/CurrencyBalance.h"
#include "framework/managers/ManagedService.h"

class CurrencyManager : public engine::Asset,
                        public Tandrix::Managers::ManagedService,
                        public Tandrix::Managers::CurrencyBalance {
public:
    // The index of an entry is its currency id.
    std::vector<Currency> currencies;

    // Registers the currency handlers on the root manager's bus and starts each currency.
    void Initialize() override;
    void EarnMoney(Tandrix::Managers::Events::CurrencyArgs* eventArgs);
    void SpendMoney(Tandrix::Managers::Events::CurrencyArgs* eventArgs);

    // Throws std::out_of_range naming the id for one outside the table.
    Currency& At(int32_t currencyId);
    const Currency& At(int32_t currencyId) const;
    bool Has(int32_t currencyId) const {
        return currencyId >= 0 && static_cast<size_t>(currencyId) < currencies.size();
    }
    int32_t CurrencyAmount(int32_t currencyId) const override { return At(currencyId).currencyAmount; }

    // The root manager's table, or nullptr.
    static CurrencyManager* Current();

    void Reflect(engine::FieldVisitor& v) override { v.Field("currencies", currencies); }
};
