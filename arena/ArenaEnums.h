#pragma once
// The team model shared by the whole arena. A team is the pair (UnitType, EnemyType): (Player,
// None) is the player's team, (Enemy, Enemy1..Enemy3) the computer teams. The values are stored in
// content, so they never change.

#include <cstdint>

enum class UnitType : int32_t { Enemy = 0, Player = 1, None = 2 };

enum class EnemyType : int32_t { None = 0, Enemy1 = 1, Enemy2 = 2, Enemy3 = 3 };

// The island under a character, from the tag of the ground below it.
enum class FloorType : int32_t { None = 0, Player = 1, Enemy = 2, Enemy2 = 3, Enemy3 = 4 };

// What a computer character is doing.
enum class MovingState : int32_t { Collecting = 0, MovingBridge = 1, CrossBridge = 2, Attack = 3, GotoTower = 4 };
