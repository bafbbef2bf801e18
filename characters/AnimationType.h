#pragma once
// What a character is doing, as far as its animation state machine is concerned. Stored in
// content by name; the values never change.

#include <cstdint>

enum class AnimationType : int32_t { Idle = 0, Run = 1, Down = 2, Victory = 3, Lose = 4 };
