#pragma once

#include "framework/GameDescription.h"
#include "runner/StartUp.h"

namespace app {
// Brick Isles as the framework sees it: its name, its stored-settings folder and its scenes.
Tandrix::GameDescription BrickIsles();
// Brick Isles' own types, event kinds, pools and sounds (the arena's and the characters').
void RegisterBrickIslesTypes();
// The debug overlay's lines of Brick Isles: every team's stack and every castle's hit points.
void BrickIslesDebugLines(std::vector<std::string>& lines);
// All of the above, for the framework's start-up.
Tandrix::Runner::GameSetup BrickIslesSetup();
// Registers every engine, framework and Brick Isles type under its stable content name. Safe to
// call twice.
void RegisterAllTypes();
}
