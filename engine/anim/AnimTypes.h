#pragma once
// Registers the animation components, assets and enums under their content names (idempotent).

namespace engine {
void RegisterAnimTypes();
}
