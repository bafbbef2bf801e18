#pragma once
// Identifiers of the object pools. The value is the index of the identifier's entry in the pool
// table, and the name is matched as text against the entries' poolName when a pool grows.

#include <cstdint>
#include <string_view>

namespace Tandrix::Managers {

enum class PoolID : int32_t {
    Currency = 0,
    CurrencyDropElement = 1,
    CurrencyText = 2,
    Collectable = 3,
    WaterFX = 4,
    PoofFX = 5,
    WinFX = 6,
    BrickEnemy = 7,
    BrickEnemy1 = 8,
    BricklEnemy2 = 9,
};

inline constexpr int kPoolIdCount = 10;

// The enumerator's name ("BricklEnemy2" as spelled); "" for a value outside the list.
std::string_view PoolIdName(PoolID id);

}  // namespace Tandrix::Managers
