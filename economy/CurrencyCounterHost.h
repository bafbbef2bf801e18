#pragma once
// What the currency effects need from the menus: the counter of each currency and the parent
// that flying icons travel under. The menu manager implements it; the effects find it through
// the root manager (or, failing that, among the loaded behaviours), so this folder does not
// depend on the menus.

#include <cstdint>

namespace engine {
class Transform;
}
class CurrencyUI;

class CurrencyCounterHost {
public:
    virtual ~CurrencyCounterHost() = default;
    // The counter of a currency, or nullptr when the panel has none for that id.
    virtual CurrencyUI* CurrencyCounter(int32_t currencyId) const = 0;
    // Where flying icons live while they fly (the success panel's first child), or nullptr.
    virtual engine::Transform* FlyingCurrencyParent() const = 0;
};
