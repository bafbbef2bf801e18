/*
 * Names the stored fields for a visitor, the palette passing on its entry list, and forces the
 * three alphas of every entry to 255.
 */
#include "presentation/effects/ColorPalette.h"

void ColorBP::Reflect(engine::FieldVisitor& v) {
    v.Field("blockColor", blockColor);
    v.Field("TopColor", TopColor);
    v.Field("BottomColor", BottomColor);
}

void ColorPalette::Reflect(engine::FieldVisitor& v) {
    v.Field("colors", colors);
}

void ColorPalette::FixColorAlpha() {
    for (ColorBP& c : colors) {
        c.blockColor.a = 255;
        c.TopColor.a = 255;
        c.BottomColor.a = 255;
    }
}
