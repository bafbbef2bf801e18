#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraFixture.h"
#include "engine/render/Camera.h"
#include "presentation/camera/HudFraming.h"
#include "presentation/camera/ScreenFraming.h"

using namespace camtest;
using engine::Rect;
using engine::Vector3;

namespace {

framing::View PlayView(float w = 1280, float h = 720) {
    framing::View v;
    v.position = {0, 16, -14.2f};
    v.rotation = engine::Quaternion::Euler(40, 0, 0);
    v.fieldOfView = 44;
    v.width = w;
    v.height = h;
    return v;
}

std::vector<Vector3> Corners(Vector3 centre, Vector3 size) {
    std::vector<Vector3> out;
    framing::AddCorners(engine::Bounds{centre, size * 0.5f}, out);
    return out;
}

}  // namespace

// The framing arithmetic lands points where the engine's camera draws them.
TEST_F(CameraTest, FramingProjectsLikeTheCamera) {
    engine::SceneObject* o = Make("Cam");
    auto* cam = o->AddComponent<engine::Camera>();
    cam->fieldOfView = 44;
    o->transform().SetPositionAndRotation({3, 16, -14}, engine::Quaternion::Euler(40, 12, 0));
    for (auto [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{720.0f, 1280.0f}}) {
        framing::View v{o->transform().position(), o->transform().rotation(), 44, w, h};
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-6, 2, 20}, Vector3{9, 5, 35}}) {
            Vector3 a = framing::Project(v, p), b = cam->WorldToScreenPoint(p, w, h);
            EXPECT_NEAR(a.x, b.x, 0.05f);
            EXPECT_NEAR(a.y, b.y, 0.05f);
            EXPECT_NEAR(a.z, b.z, 1e-3f);
        }
    }
}

TEST_F(CameraTest, FittingPullsBackOnlyAsFarAsThePointsNeed) {
    struct Case {
        const char* name;
        float w, h;
        Rect target;
    };
    const Case cases[] = {
        {"wide screen, room below a top band", 1280, 720, Rect(0, 0, 1280, 594)},
        {"wide screen, right of a side column", 1280, 720, Rect(267, 60, 1013, 534)},
        {"tall screen, between a bottom row and the top band", 720, 1280, Rect(12, 352, 696, 802)},
    };
    // Four islands' worth of corners, wider than any of these views shows from the start pose.
    std::vector<Vector3> arena;
    for (Vector3 c : {Vector3{0, 0, 0}, Vector3{0, 0, 25.7f}, Vector3{-22, 0, -12.9f}, Vector3{22, 0, -12.9f}})
        for (Vector3 p : Corners(c, {16, 4, 16})) arena.push_back(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framing::View v{{0, 30, -22}, engine::Quaternion::Euler(55, 0, 0), 50, c.w, c.h};
        const Vector3 forward = v.rotation * Vector3::forward();
        const float before = Vector3::Dot(v.position, forward);
        ASSERT_TRUE(framing::FitInto(v, arena, c.target));
        EXPECT_LE(Vector3::Dot(v.position, forward), before + 1e-3f) << "never forward of where it was";
        Rect box;
        ASSERT_TRUE(framing::ScreenBox(v, arena, box));
        EXPECT_TRUE(framing::Inside(box, c.target)) << box.xMin() << ".." << box.xMax() << " x " << box.yMin() << ".."
                                                    << box.yMax();
        // Tight: the points reach the target's sides or its top and bottom.
        const bool wide = box.width >= c.target.width - 1.0f, tall = box.height >= c.target.height - 1.0f;
        EXPECT_TRUE(wide || tall);
        EXPECT_NEAR(box.center().y, c.target.center().y, 1.0f) << "centred up and down";
    }
    // A screen this shape cannot take the arena, and nothing moves.
    framing::View v = PlayView();
    const Vector3 was = v.position;
    EXPECT_FALSE(framing::FitInto(v, arena, Rect(0, 0, 0, 300)));
    EXPECT_FALSE(framing::FitInto(v, {}, Rect(0, 0, 100, 100)));
    EXPECT_EQ(v.position, was);
}

// The play view's correction: none while the far castle is clear of the band, the least that
// clears it otherwise, and no more than the limits where it cannot be cleared.
TEST_F(CameraTest, PlayCorrectionClearsTheBandWithinTheCharactersLimits) {
    engine::SceneObject* o = Make("Framing");
    auto* f = o->AddComponent<HudFraming>();
    const std::vector<Rect> band{Rect(500, 594, 280, 126)};  // the badge and bar, centred at the top
    const Vector3 focus{0, 0, 0};
    struct Case {
        const char* name;
        float castleZ, castleX;
        bool corrected, clears;
    };
    const Case cases[] = {
        {"castle near: already clear", 5, 0, false, true},
        {"castle off to the side of the badge", 25, 30, false, true},
        {"castle at the start distance", 25, 0, true, true},
        {"castle from the far end of the home island", 33, 0, true, true},
        {"castle far out of reach", 90, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const framing::View view = PlayView();
        const std::vector<Vector3> castle = Corners({c.castleX, 2.4f, c.castleZ}, {3.2f, 4.8f, 3.2f});
        HudFraming::Correction k = f->Solve(view, focus, band, castle);
        EXPECT_EQ(k.pitch > 0.01f || k.zoom > 1.001f, c.corrected) << k.pitch << " deg, x" << k.zoom;
        const framing::View out = HudFraming::Apply(view, focus, k);
        EXPECT_EQ(f->Intrusion(out, band, castle) <= 0.0f, c.clears);
        // The character stays whole and tall enough.
        Vector3 feet = framing::Project(out, focus), head = framing::Project(out, focus + Vector3{0, f->focusHeight, 0});
        EXPECT_GE(feet.y, f->bottomMargin * view.height - 0.5f);
        EXPECT_GE(head.y - feet.y, f->minFocusPixels - 0.5f);
        EXPECT_LE(k.pitch, f->maxPitch + 1e-3f);
        EXPECT_LE(k.zoom, f->maxZoom + 1e-3f);
        if (c.corrected && c.clears) {
            // The least: a little less leaves the castle under the band.
            HudFraming::Correction less = k.zoom > 1.001f ? HudFraming::Correction{k.pitch, 1 + (k.zoom - 1) * 0.9f}
                                                          : HudFraming::Correction{k.pitch * 0.9f, 1};
            EXPECT_GT(f->Intrusion(HudFraming::Apply(view, focus, less), band, castle), 0.0f);
        }
    }
}
