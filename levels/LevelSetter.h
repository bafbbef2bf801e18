#pragma once
// On a level-select control whose parent is the level-select panel: jumps to a level.

#include <cstdint>

#include "engine/core/Behaviour.h"

class LevelSetter : public engine::Behaviour {
public:
    // Stores "Level", reloads (now the selected level) and closes the panel. Negative values are
    // ignored: they are not levels.
    void SetLevel(int32_t selectedlevel);
};
