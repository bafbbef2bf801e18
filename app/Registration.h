#pragma once

namespace app {
// Registers every engine and game type under its stable content name. Safe to call twice.
void RegisterAllTypes();
}
