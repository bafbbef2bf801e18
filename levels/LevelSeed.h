#pragma once
// Each level of a run plays from its own stretch of the shared random generator: when a level
// begins loading, and again when it starts, the generator restarts from the run's seed, the
// stored level number and the attempt at it. So a level plays the same whether it is the first
// of a process or comes after others (its balance can be measured on its own), and a retry of a
// lost level is a new game rather than a replay of the loss.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

class LevelSeed final : public engine::Subsystem {
public:
    enum class Phase : uint8_t { Loading = 0, Start = 1 };

    explicit LevelSeed(engine::World& world) : world_(world) {}
    static LevelSeed& Get() { return engine::GetSystem<LevelSeed>(engine::CurrentWorld()); }

    // A load of the given stored level begins: a new attempt at it (the first when the level
    // differs from the last one loaded).
    void LevelLoading(int32_t level);
    // Restarts the generator for a phase of the current attempt.
    void Reseed(Phase phase);

    int32_t level() const { return level_; }
    int32_t attempt() const { return attempt_; }
    // The stream number of a phase of an attempt at a level.
    static uint64_t Stream(int32_t level, int32_t attempt, Phase phase);

private:
    engine::World& world_;
    int32_t level_ = -1;
    int32_t attempt_ = 0;
};
