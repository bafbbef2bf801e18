#pragma once
// What a result panel needs to know of the level's reward: the currency drop manager (economy)
// implements it; the menus reach it through the root manager's CurrencyDropManager reference.

#include <cstdint>

namespace Tandrix::Managers {

class RewardLedger {
public:
    virtual ~RewardLedger() = default;
    // The reward of the level that ended last (0 before any).
    virtual int32_t lastReward() const = 0;
};

}  // namespace Tandrix::Managers
