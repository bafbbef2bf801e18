#pragma once

#include "framework/GameDescription.h"

namespace app {
// Brick Isles as the framework sees it: its name, its stored-settings folder and its scenes.
Tandrix::GameDescription BrickIsles();
// Registers every engine and game type under its stable content name. Safe to call twice.
void RegisterAllTypes();
}
