#pragma once
// Which visual a currency drop element shows; the value indexes the element's variants.

#include <cstdint>

enum class CurrencyDropElement : int32_t {
    Dollar = 0,
    Diamond = 1,
    Coin = 2,
};
