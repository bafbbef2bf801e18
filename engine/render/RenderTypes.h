#pragma once
// Registers the render components, assets and enums under their content names (idempotent).

namespace engine {
void RegisterRenderTypes();
}
