#pragma once
// What a landed currency drop element hands its reward on to: a flying icon or a floating text.
// The drop manager implements it; the element knows only this, so the two do not depend on each
// other.

#include <cstdint>

#include "engine/core/Math.h"

class CurrencyEffects {
public:
    virtual ~CurrencyEffects() = default;
    virtual void FlyCurrency(engine::Vector3 flyPosition, int32_t increasingAmount, int32_t currencyElementId) = 0;
    virtual void CurrencyText(engine::Vector3 position, int32_t increasingAmount, int32_t currencyElementId,
                              float targetScale) = 0;
};
