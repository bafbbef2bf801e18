/*
 * Counts the attempts at a level and restarts the random generator from a number packed from
 * level, attempt and phase.
 */
#include "levels/LevelSeed.h"
#include "engine/core/Random.h"
#include "engine/core/WorldAccess.h"

void LevelSeed::LevelLoading(int32_t level) {
    attempt_ = level == level_ ? attempt_ + 1 : 0;
    level_ = level;
    Reseed(Phase::Loading);
}

void LevelSeed::Reseed(Phase phase) {
    if (level_ < 0) return;  // nothing loaded through the level manager yet
    engine::RandomOf(world_).InitStream(Stream(level_, attempt_, phase));
}

// Level 2, attempt 1, Start gives 0x200000011; the mask keeps attempts below the level bits.
uint64_t LevelSeed::Stream(int32_t level, int32_t attempt, Phase phase) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(level)) << 32) |
           (static_cast<uint64_t>(static_cast<uint32_t>(attempt) & 0x7FFFFFFu) << 4) | static_cast<uint64_t>(phase);
}
