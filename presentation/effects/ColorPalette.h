#pragma once
// A palette of block and background-gradient colours, cycled by ColorController.

#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

// One palette entry.
struct ColorBP {
    engine::Color blockColor;
    engine::Color TopColor;     // top of the background gradient
    engine::Color BottomColor;  // bottom of the background gradient
    void Reflect(engine::FieldVisitor& v);
};

class ColorPalette : public engine::Asset {
public:
    std::vector<ColorBP> colors;

    void Reflect(engine::FieldVisitor& v) override;

    // Authoring helper: every alpha becomes 255. Palettes saved with it hold 255, which colour
    // consumers clamp to fully opaque, so the value is kept as is.
    void FixColorAlpha();
};
