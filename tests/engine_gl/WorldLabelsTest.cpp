// Where world labels go on the screen: whole on it, off the overlay's badges and buttons.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/WorldLabels.h"

namespace {

using namespace engine;
using gl::WorldLabel;

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST(WorldLabels, StayOnScreenAndOffTheOverlay) {
    constexpr float W = 1280, H = 720;
    // A 1280x720 HUD, origin bottom left: the level badge and the progress bar under it at the
    // top centre, a button in the top right corner, a hint along the bottom.
    const Rect badge{430, 580, 420, 100}, bar{460, 531, 360, 34}, button{1145, 585, 110, 110},
        hint{190, 20, 900, 100};
    const std::vector<Rect> hud{badge, bar, button, hint};
    struct Case {
        Vector2 at;
        const char* where;
        bool onScreen;
    };
    const Case cases[] = {
        {{640, 300}, "in the open", true},
        {{640, 630}, "under the badge", true},
        {{560, 548}, "under the bar", true},
        // Its object just above the top edge: pulled onto the screen, and so under the badge
        // unless it is moved after being pulled in.
        {{640, 740}, "just above the top edge, over the badge", true},
        {{1279, 719}, "in the top right corner, under the button", true},
        {{5, 360}, "at the left edge", true},
        // Below the hint there is no room: above it then.
        {{640, 60}, "on the hint at the bottom", true},
        {{640, 2000}, "far above the screen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        WorldLabel l;
        l.centre = c.at;
        l.size = {60, 40};
        l.pixelSize = 40;
        gl::PlaceWorldLabel(l, hud, W, H);
        const Rect box = l.box();
        if (!c.onScreen) {
            EXPECT_EQ(l.centre, c.at) << "an object off the screen keeps its label off it";
            continue;
        }
        EXPECT_GE(box.xMin(), -0.01f);
        EXPECT_GE(box.yMin(), -0.01f);
        EXPECT_LE(box.xMax(), W + 0.01f);
        EXPECT_LE(box.yMax(), H + 0.01f);
        for (const Rect& r : hud) EXPECT_FALSE(Overlaps(box, r)) << "at " << l.centre.x << "," << l.centre.y;
        // Moved no further than it takes: up or down, beside what it was moved off.
        EXPECT_LT(std::abs(l.centre.y - std::clamp(c.at.y, box.height / 2, H - box.height / 2)), 220.0f);
    }
}

TEST(WorldLabels, BoxedInLabelStaysWhereItWas) {
    // Nowhere to go up or down: the label stays put rather than jumping across the screen.
    const std::vector<Rect> wall{{0, 0, 400, 400}};
    WorldLabel l;
    l.centre = {200, 200};
    l.size = {60, 40};
    l.pixelSize = 40;
    gl::PlaceWorldLabel(l, wall, 400, 400);
    EXPECT_EQ(l.centre, (Vector2{200, 200}));
}

TEST(WorldLabels, SizeFollowsTheTextAndCoversTheGlyphs) {
    gl::FontAtlas font;
    ASSERT_TRUE(font.LoadDefault());
    const Vector2 two = gl::WorldLabelSize(font, "40", 48), three = gl::WorldLabelSize(font, "100", 48);
    EXPECT_GT(three.x, two.x);
    EXPECT_GE(two.x, font.MeasureLine(gl::FontAtlas::Bold, "40", 48));
    EXPECT_GE(two.y, 47.9f) << "at least the glyph height";
    const Vector2 lines = gl::WorldLabelSize(font, "40\n100", 48);
    EXPECT_NEAR(lines.y, 2 * two.y, 0.01f);
    EXPECT_NEAR(lines.x, three.x, 0.01f) << "as wide as its widest line";
    // Without a font the estimate is no smaller than the real text.
    gl::FontAtlas none;
    const Vector2 guess = gl::WorldLabelSize(none, "100", 48);
    EXPECT_GE(guess.x, three.x);
    EXPECT_GE(guess.y, three.y);
}

}  // namespace
