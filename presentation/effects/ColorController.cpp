/*
 * Steps block colours and a two-colour background through a shuffled copy of a palette. BlockColor
 * advances the shared time and sets the background targets; Update eases the shown background
 * towards them and writes it to the material. The background pair moves on from three places: a
 * wrap in BlockColor, arrival in Update, and a timed coroutine.
 */
#include "presentation/effects/ColorController.h"

#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Time.h"

using engine::Color;

void ColorController::Reflect(engine::FieldVisitor& v) {
    v.Field("colorPalette", colorPalette);
    v.Field("colors", colors);
    v.Field("delta", delta);
    v.Field("time", time);
    v.Field("blockIndexFrom", blockIndexFrom);
    v.Field("blockIndexTo", blockIndexTo);
    v.Field("backgroundMat", backgroundMat);
    v.Field("bgTransitionSpeed", bgTransitionSpeed);
    v.Field("bgTopColor", bgTopColor);
    v.Field("bgBottomColor", bgBottomColor);
    v.Field("topBGTo", topBGTo);
    v.Field("bottomBGTo", bottomBGTo);
    v.Field("bgIndexFrom", bgIndexFrom);
    v.Field("bgIndexTo", bgIndexTo);
}

void ColorController::Awake() {
    colors = colorPalette->colors;  // a copy: the asset is shared and must keep its order
    // Must follow the copy, since it shuffles colors and sets the indices into it.
    Reset();
    StartCoroutine(changeBGColor());
}

// Wraps at the end: with three colours, 2 is followed by 0.
int32_t ColorController::Next(int32_t index) const {
    int32_t next = index + 1;
    return next >= static_cast<int32_t>(colors.size()) ? 0 : next;
}

void ColorController::Reset() {
    // Each entry swaps with one strictly before it, so every entry leaves its place.
    for (int i = static_cast<int>(colors.size()) - 1; i >= 1; --i) {
        int j = engine::Random::Range(0, i);
        std::swap(colors[i], colors[j]);
    }
    // The first BlockColor call adds delta, so it starts at time 0 with the pure first colour.
    time = -delta;
    nextColor();
    // A one-entry palette moves from its only entry to itself.
    int32_t second = colors.size() > 1 ? 1 : 0;
    blockIndexFrom = 0;
    blockIndexTo = second;
    bgIndexFrom = 0;
    bgIndexTo = second;
    if (colors.empty()) return;
    bgTopColor = colors[0].TopColor;
    bgBottomColor = colors[0].BottomColor;
}

void ColorController::SetBackgroundTargets(float t) {
    const ColorBP& from = colors.at(bgIndexFrom);
    const ColorBP& to = colors.at(bgIndexTo);
    topBGTo = Color::Lerp(from.TopColor, to.TopColor, t);
    bottomBGTo = Color::Lerp(from.BottomColor, to.BottomColor, t);
}

// Makes the old target the new start: with three colours the pair (0, 1) becomes (1, 2), then (2,
// 0).
void ColorController::nextColor() {
    if (colors.empty()) return;
    bgIndexFrom = Next(bgIndexFrom);
    bgIndexTo = Next(bgIndexFrom);
    SetBackgroundTargets(time);
}

// Every call advances the gradient, so call it once per block. With delta 0.3 the times run 0,
// 0.3, 0.6, 0.9, and then 1.2 wraps to 0 on the next pair.
Color ColorController::BlockColor() {
    if (colors.empty()) return Color::white();
    time += delta;
    if (time > 1) {
        time = 0;
        blockIndexFrom = Next(blockIndexFrom);
        blockIndexTo = Next(blockIndexFrom);
        bgIndexFrom = Next(bgIndexFrom);
        bgIndexTo = Next(bgIndexFrom);
    }
    SetBackgroundTargets(time);
    return Color::Lerp(colors.at(blockIndexFrom).blockColor, colors.at(blockIndexTo).blockColor, time);
}

void ColorController::Update() {
    if (colors.empty()) return;
    // The clamp makes a long frame land on the target instead of passing it.
    float k = engine::Mathf::Clamp01(engine::Time::deltaTime() * bgTransitionSpeed);
    bgTopColor = Color::Lerp(bgTopColor, topBGTo, k);
    bgBottomColor = Color::Lerp(bgBottomColor, bottomBGTo, k);
    Color d = bgBottomColor - bottomBGTo;
    // Compares the squared distance, so the bottom colour counts as arrived within about 0.00001;
    // the top colour is not tested.
    if (d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 9.9999994e-11f) nextColor();
    backgroundMat->SetColor(kTopColor, bgTopColor);
    backgroundMat->SetColor(kBottomColor, bgBottomColor);
}

engine::Routine ColorController::changeBGColor() {
    for (;;) {
        // Waiting first leaves the targets set by Reset in place for one full interval, unless
        // BlockColor or Update moves them sooner.
        co_await engine::WaitForSeconds{kChangeSeconds};
        nextColor();
    }
}
