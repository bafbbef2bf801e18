#pragma once
// The tags the arena's rules look at, interned once: contacts and triggers compare these ids every
// frame. The names are the ones the content files carry.

#include "engine/core/Tag.h"

namespace ArenaTags {

inline const engine::Tag AI{"AI"};
inline const engine::Tag Bridge{"Bridge"};
inline const engine::Tag BridgeArea{"BridgeArea"};
inline const engine::Tag Castle{"Castle"};
inline const engine::Tag CastleFX{"CastleFX"};
inline const engine::Tag Collectable{"Collectable"};
inline const engine::Tag Companion{"Companion"};
inline const engine::Tag HealButton{"HealButton"};
inline const engine::Tag IslandE2{"IslandE2"};
inline const engine::Tag IslandE3{"IslandE3"};
inline const engine::Tag IslandEnemy{"IslandEnemy"};
inline const engine::Tag IslandPlayer{"IslandPlayer"};
inline const engine::Tag Lava{"Lava"};
inline const engine::Tag Player{"Player"};
inline const engine::Tag Water{"Water"};

}  // namespace ArenaTags
