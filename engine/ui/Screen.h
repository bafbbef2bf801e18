#pragma once
// The screen of the current runtime: size in pixels, safe area and density. The window back end
// and tests set them; the UI reads them. Values live in the runtime's EventSystem, so each World
// starts from the defaults (1280 x 720, full-screen safe area, 96 dpi).

#include "engine/core/Math.h"

namespace engine::Screen {

int width();
int height();
// In pixels from the lower-left corner. Follows the full screen until set explicitly.
Rect safeArea();
float dpi();

// Throws std::invalid_argument for a size below 1 pixel.
void SetResolution(int width, int height);
// Throws std::invalid_argument for a negative size; clipped to the screen when read.
void SetSafeArea(Rect area);
// Back to "the whole screen".
void ResetSafeArea();
void SetDpi(float dpi);

}  // namespace engine::Screen
