#pragma once
// Registers the visual-effect behaviours and the palette asset for content files.

void RegisterEffectsTypes();
