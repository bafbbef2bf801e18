/*
 * Checks how ColorController shuffles its palette, steps the block colour through it and lets the
 * background gradient follow. A test builds a palette whose red channel carries the entry number,
 * hands it to a controller before the object wakes, then drives the controller by reading
 * BlockColor or by running world time. Reads of BlockColor advance the colour by a fixed step,
 * while frames and a five-second routine move the background, so the tests keep the two apart. The
 * palette and the material belong to the fixture, and the controller holds plain pointers to them.
 */
#include <memory>
#include <set>
#include <vector>

#include "EffectsFixture.h"
#include "support/OwnedWorld.h"
#include "engine/render/Material.h"
#include "presentation/effects/ColorController.h"

using engine::Color;

namespace {

// Entry i has red = i / 10 everywhere, so its identity survives a shuffle.
std::unique_ptr<ColorPalette> Palette(int n) {
    auto p = std::make_unique<ColorPalette>();
    for (int i = 0; i < n; ++i) {
        float r = i / 10.0f;
        p->colors.push_back({Color(r, 0.1f, 0.2f, 1), Color(r, 0.5f, 0, 1), Color(r, 0, 0.5f, 1)});
    }
    return p;
}

int IdOf(const ColorBP& c) {
    // Adding 0.5 rounds to the nearest number before the cast cuts the fraction off: a product of
    // 2.9999998 still gives 3.
    return static_cast<int>(c.blockColor.r * 10.0f + 0.5f);
}

void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

class ColorControllerTest : public fxtest::EffectsTest {
protected:
    // Waking the object runs the shuffle and the reset, so the fields have to be set inside the
    // callback. Each call frees the previous palette, so a test compares only its newest
    // controller with it.
    ColorController* MakeController(int entries, float delta = 0.25f, float speed = 0) {
        palette = Palette(entries);
        return Spawn<ColorController>("Colors", [&](ColorController& c) {
            c.colorPalette = palette.get();
            c.backgroundMat = &background;
            c.delta = delta;
            c.bgTransitionSpeed = speed;
        });
    }
    std::unique_ptr<ColorPalette> palette;
    engine::Material background{"Gradient"};
};

TEST_F(ColorControllerTest, ShuffleMovesEveryEntryAndLeavesTheAssetAlone) {
    for (int n : {2, 3, 4, 7}) {
        for (uint64_t seed : {1u, 2u, 99u, 12345u}) {
            SCOPED_TRACE("entries " + std::to_string(n) + " seed " + std::to_string(seed));
            // The shuffle draws while the controller wakes, so the seed has to be set before
            // MakeController. Draws are compared as a difference, which leaves out those made
            // earlier.
            world.random().InitState(seed);
            uint64_t before = world.random().draws();
            ColorController* c = MakeController(n);
            // One draw per swap, all from the shared generator.
            EXPECT_EQ(world.random().draws() - before, static_cast<uint64_t>(n - 1));
            ASSERT_EQ(c->colors.size(), static_cast<size_t>(n));
            std::set<int> seen;
            for (int i = 0; i < n; ++i) {
                // No entry may keep its place, which is why the sizes start at 2: with two entries
                // the only valid result is the swap.
                EXPECT_NE(IdOf(c->colors[i]), i) << "entry stayed at " << i;
                seen.insert(IdOf(c->colors[i]));
                EXPECT_EQ(IdOf(palette->colors[i]), i);
            }
            // The position check alone would accept 1, 0, 1, 0 for four entries; the set then
            // holds two numbers instead of four, so this catches lost and repeated entries.
            EXPECT_EQ(seen.size(), static_cast<size_t>(n));
        }
    }
}

TEST_F(ColorControllerTest, ResetStartsTheBackgroundAtTheFirstEntry) {
    ColorController* c = MakeController(3);
    EXPECT_EQ(c->blockIndexFrom, 0);
    EXPECT_EQ(c->blockIndexTo, 1);
    EXPECT_EQ(c->bgIndexFrom, 0);
    EXPECT_EQ(c->bgIndexTo, 1);
    // Time starts one step below zero because a read adds delta first: the first read gives -0.25
    // + 0.25 = 0, the pure colour of entry 0.
    EXPECT_FLOAT_EQ(c->time, -0.25f);
    ExpectColor(c->bgTopColor, c->colors[0].TopColor);
    ExpectColor(c->bgBottomColor, c->colors[0].BottomColor);
}

TEST_F(ColorControllerTest, BlockColorStepsByDeltaThenMovesToTheNextPair) {
    ColorController* c = MakeController(3);
    const auto& k = c->colors;
    // Five reads stay in the first pair. At exactly 1 the pair is kept, and only a time above 1
    // moves on.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(t);
        ExpectColor(c->BlockColor(), Color::Lerp(k[0].blockColor, k[1].blockColor, t));
        EXPECT_EQ(c->blockIndexFrom, 0);
        ExpectColor(c->topBGTo, Color::Lerp(k[0].TopColor, k[1].TopColor, t));
    }
    // Sixth read: past 1, so time restarts and both index pairs advance.
    ExpectColor(c->BlockColor(), k[1].blockColor);
    EXPECT_FLOAT_EQ(c->time, 0.0f);
    EXPECT_EQ(c->blockIndexFrom, 1);
    EXPECT_EQ(c->blockIndexTo, 2);
    EXPECT_EQ(c->bgIndexFrom, 1);
    EXPECT_EQ(c->bgIndexTo, 2);
    ExpectColor(c->bottomBGTo, k[1].BottomColor);
    // The last pair wraps to the first entry.
    for (int i = 0; i < 5; ++i) c->BlockColor();
    c->BlockColor();
    EXPECT_EQ(c->blockIndexFrom, 2);
    EXPECT_EQ(c->blockIndexTo, 0);
}

TEST_F(ColorControllerTest, BackgroundFollowsItsTargetAndWritesTheMaterial) {
    // A transition speed that reaches the target in one frame: reaching it moves the target on.
    ColorController* c = MakeController(3, 0.25f, 1000.0f);
    Frames(1);
    // Reached the target Reset left (entry 1), so the target moved on to the next pair.
    EXPECT_EQ(c->bgIndexFrom, 1);
    ExpectColor(c->bgTopColor, c->colors[1].TopColor);
    ExpectColor(background.GetColor("_TopColor"), c->bgTopColor);
    ExpectColor(background.GetColor("_BottomColor"), c->bgBottomColor);
    EXPECT_TRUE(background.HasProperty("_TopColor"));
}

TEST_F(ColorControllerTest, RoutineMovesTheTargetEveryFiveSeconds) {
    ColorController* c = MakeController(4);  // speed 0: the shown colour never reaches its target
    int32_t start = c->bgIndexFrom;
    // Nothing reads BlockColor in this test, so only the routine can move the indexes. The checks
    // fall at 4.9, 5.1 and 10.1 seconds, on either side of the steps.
    Seconds(4.9f);
    EXPECT_EQ(c->bgIndexFrom, start);
    Seconds(0.2f);
    EXPECT_EQ(c->bgIndexFrom, (start + 1) % 4);
    Seconds(5.0f);
    EXPECT_EQ(c->bgIndexFrom, (start + 2) % 4);
    // Paused game time freezes it.
    engine::Time::SetTimeScale(0);
    Seconds(6.0f);
    EXPECT_EQ(c->bgIndexFrom, (start + 2) % 4);
}

TEST_F(ColorControllerTest, EmptyPaletteDoesNothing) {
    ColorController* c = MakeController(0, 0.25f, 10.0f);
    EXPECT_TRUE(c->colors.empty());
    EXPECT_EQ(c->BlockColor(), Color::white());
    EXPECT_NO_THROW(c->nextColor());
    // Six seconds cover both the frame updates and one step of the routine, and neither may write
    // the material.
    Seconds(6.0f);
    EXPECT_FALSE(background.HasProperty("_TopColor"));
    for (auto& e : log.errors()) EXPECT_EQ(e.find("Colors"), std::string::npos) << e;
}

TEST_F(ColorControllerTest, OneEntryPaletteUsesItForBothEnds) {
    ColorController* c = MakeController(1, 0.5f, 10.0f);
    EXPECT_EQ(c->blockIndexTo, 0);
    EXPECT_EQ(c->bgIndexTo, 0);
    // With a step of 0.5 the reads give 0, 0.5, 1, then a restart at 0, 0.5, 1, so six reads also
    // cross a change of pair.
    for (int i = 0; i < 6; ++i) ExpectColor(c->BlockColor(), palette->colors[0].blockColor);
    Seconds(6.0f);
    ExpectColor(background.GetColor("_TopColor"), palette->colors[0].TopColor);
    for (auto& e : log.errors()) EXPECT_EQ(e.find("Colors"), std::string::npos) << e;
}

TEST(ColorPaletteTest, FixColorAlphaWrites255) {
    ColorPalette p;
    p.colors.push_back({Color(0.1f, 0.2f, 0.3f, 0.5f), Color(1, 1, 1, 0), Color(0, 0, 0, 1)});
    p.FixColorAlpha();
    EXPECT_EQ(p.colors[0].blockColor.a, 255.0f);
    EXPECT_EQ(p.colors[0].TopColor.a, 255.0f);
    EXPECT_EQ(p.colors[0].BottomColor.a, 255.0f);
    EXPECT_EQ(p.colors[0].blockColor.r, 0.1f);
}

}  // namespace
