#pragma once
// Identifiers of the object pools. The value is the index of the identifier's entry in the pool
// table, and the name is matched as text against the entries' poolName when a pool grows. The list
// is open: the framework names its own pools here and a game adds its own (PoolID values of its
// own numbers, the places of its entries) with DeclarePoolId at start-up; content stores ids by
// name.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tandrix::Utility {
class IdNames;
}

namespace Tandrix::Managers {

enum class PoolID : int32_t {
    Currency = 0,
    CurrencyDropElement = 1,
    CurrencyText = 2,
    Collectable = 3,
    PoofFX = 5,
    WinFX = 6,
};

// Names a game's pool id; the content name of the id follows. Throws (see IdNames::Declare) when
// the number or the name is already taken.
void DeclarePoolId(PoolID id, std::string_view name);
// Registers the content names of every declared id (the services' type registration does).
void RegisterPoolIdEnum();
// The framework's ids and every declared one.
const Utility::IdNames& PoolIds();

// The id's name, spelled as its declaration has it; "" for an undeclared number.
std::string_view PoolIdName(PoolID id);

}  // namespace Tandrix::Managers
