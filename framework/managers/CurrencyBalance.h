#pragma once
// What the event runner needs from the currency table to decide whether a payment can be made.
// The currency manager (economy) implements it; the framework reaches it through the root
// manager's CurrencyManager reference without depending on the economy folder.

#include <cstdint>

namespace Tandrix::Managers {

class CurrencyBalance {
public:
    virtual ~CurrencyBalance() = default;
    // The current amount of a currency; throws std::out_of_range for an id outside the table.
    virtual int32_t CurrencyAmount(int32_t currencyId) const = 0;
};

}  // namespace Tandrix::Managers
