#pragma once
// Play statistics of the current runtime's arena: bricks laid on bridge steps per team. The
// headless runner reports them per level; nothing in the rules reads them.

#include <array>
#include <cstdint>

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

class ArenaStats final : public engine::Subsystem {
public:
    explicit ArenaStats(engine::World&) {}
    static ArenaStats& Get() { return engine::GetSystem<ArenaStats>(engine::CurrentWorld()); }

    // Index 0 is the player's team, 1-3 the computer teams Enemy1-Enemy3.
    static int TeamIndex(UnitType type, EnemyType enemy) {
        if (type == UnitType::Player) return 0;
        int e = static_cast<int>(enemy);
        return e >= 1 && e <= 3 ? e : 1;
    }
    void BrickLaid(UnitType type, EnemyType enemy) { ++bricksLaid[static_cast<size_t>(TeamIndex(type, enemy))]; }
    void Reset() { bricksLaid.fill(0); }

    std::array<int32_t, 4> bricksLaid{};
};
