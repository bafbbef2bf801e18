#pragma once
// How the authored levels are made: a scene file each, or a template copied into a holder scene.

#include <cstdint>

enum class LevelTypes : int32_t {
    None = 0,
    Scene = 1,
    Prefab = 2,  // levels are templates
};
