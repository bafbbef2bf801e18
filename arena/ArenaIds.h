#pragma once
// The arena's pools and sounds, added to the framework's open lists. The names are those the pool
// table, the audio table and the templates spell (BricklEnemy2 included); the numbers are the
// entries' places in those tables.

#include "services/PoolID.h"
#include "services/audio/AudioID.h"

namespace ArenaPools {
using Tandrix::Managers::PoolID;
inline constexpr PoolID WaterFX{4};
inline constexpr PoolID BrickEnemy{7};
inline constexpr PoolID BrickEnemy1{8};
inline constexpr PoolID BricklEnemy2{9};
}  // namespace ArenaPools

namespace ArenaSounds {
using Tandrix::Managers::AudioID;
inline constexpr AudioID Collect{0};
inline constexpr AudioID Put{1};
inline constexpr AudioID Throw{2};
inline constexpr AudioID CastleHit{3};
inline constexpr AudioID CastleFall{4};
inline constexpr AudioID KnockDown{5};
inline constexpr AudioID Splash{6};
}  // namespace ArenaSounds

// Names the arena's event kinds, pools and sounds in the framework's lists; safe to call twice.
void DeclareArenaIds();
