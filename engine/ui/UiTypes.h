#pragma once
// Registers the UI components and enumerations under their content names (idempotent).

namespace engine {
void RegisterUiTypes();
}
