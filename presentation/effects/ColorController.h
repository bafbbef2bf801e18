#pragma once
// Cycles the two-colour background gradient through a shuffled copy of a palette, and hands out
// a block colour that moves a little along the palette on every read.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "presentation/effects/ColorPalette.h"

class ColorController : public engine::Behaviour {
public:
    static constexpr const char* kTopColor = "_TopColor";
    static constexpr const char* kBottomColor = "_BottomColor";
    static constexpr float kChangeSeconds = 5.0f;

    engine::Ref<ColorPalette> colorPalette;
    std::vector<ColorBP> colors;  // the working palette; shuffling never touches the asset
    float delta = 0;              // block-colour step per read (1 is one palette entry)
    float time = 0;               // position between two palette entries
    int32_t blockIndexFrom = 0, blockIndexTo = 0;
    engine::Ref<engine::Material> backgroundMat;
    float bgTransitionSpeed = 0;
    engine::Color bgTopColor, bgBottomColor;  // shown now
    engine::Color topBGTo, bottomBGTo;        // being approached
    int32_t bgIndexFrom = 0, bgIndexTo = 0;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // Reshuffles and starts the cycle again from the first entry.
    void Reset();
    // Moves the background target on to the next pair of entries.
    void nextColor();
    // Reading advances the block colour by delta. White while the palette is empty.
    engine::Color BlockColor();

    engine::Routine changeBGColor();

private:
    int32_t Next(int32_t index) const;
    void SetBackgroundTargets(float t);
};
