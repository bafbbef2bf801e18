/*
 * Checks the timed changes that Lerper runs as routines on a behaviour: material colours, local
 * and world rotations, and a slide into a new parent. A call takes its first step at once and
 * later steps come with the frames, so the tests compare the state right after the call, part way
 * and at the end. The frames are 1/60 s long, which turns durations into step counts. The cases
 * cover pausing, zero durations, inactive runners, competing fades and a material that disappears.
 */
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "presentation/Lerper.h"
#include "support/TestWorld.h"

using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using TNX::Utility::Lerper;

namespace {

// Has no behaviour of its own; it is there to host the routines, which depend on it being enabled
// and its object active.
class Runner : public engine::Behaviour {};

// Transforms keep rotations normalised, so "exactly the target" is up to the last bit.
void ExpectSame(Quaternion got, Quaternion want) {
    EXPECT_NEAR(got.x, want.x, 1e-6f);
    EXPECT_NEAR(got.y, want.y, 1e-6f);
    EXPECT_NEAR(got.z, want.z, 1e-6f);
    EXPECT_NEAR(got.w, want.w, 1e-6f);
}

class LerperTest : public test::WorldTest {
protected:
    LerperTest() {
        obj = Make("Block");
        runner = obj->AddComponent<Runner>();
        // Grey differs from both a and b, so a material that still shows it was never written to.
        mat->SetColor("_BaseColor", Color(0.5f, 0.5f, 0.5f, 1));
        Frames(1);  // a frame time exists before the first step
    }
    Color Base() const { return mat->GetColor("_BaseColor"); }
    // Runs frames until the routines end, collecting the colour after each.
    std::vector<Color> RunToEnd(int maxFrames = 600) {
        // The frame limit turns a routine that never ends into a failed check instead of a test
        // that hangs.
        std::vector<Color> seen;
        for (int i = 0; i < maxFrames && world.liveRoutineCount() > 0; ++i) {
            Frames(1);
            seen.push_back(Base());
        }
        return seen;
    }

    engine::SceneObject* obj = nullptr;
    Runner* runner = nullptr;
    std::unique_ptr<engine::Material> mat = std::make_unique<engine::Material>();
    // Red falls from 1 to 0 on the way from a to b, so the r channel alone shows how far a fade
    // has come.
    const Color a{1, 0, 0, 1};
    const Color b{0, 0, 1, 0.5f};
};

TEST_F(LerperTest, AColourFadeStartsFromAAndEndsExactlyOnB) {
    Lerper::ColorChange(runner, mat.get(), a, b, 0.4f);
    EXPECT_EQ(Base(), a);  // the first step runs in the frame of the call, from a
    std::vector<Color> seen = RunToEnd();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), b);
    // At a steady 60 fps: 24 or 25 intermediate colours (the call's own included), then b.
    int intermediate = 1;
    // The last entry is b itself and is left out. The count starts at 1 for the colour written by
    // the call.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_NE(seen[i], b);
        EXPECT_GT(seen[i].r, 0.0f);
        EXPECT_LT(seen[i].r, 1.0f);
        if (i > 0) {
            EXPECT_LT(seen[i].r, seen[i - 1].r);  // moving towards b every frame
        }
        ++intermediate;
    }
    // 0.4 s makes 24 steps, but the summed frame times may land just below the duration, which
    // allows one more.
    EXPECT_GE(intermediate, 24);
    EXPECT_LE(intermediate, 25);
}

TEST_F(LerperTest, ADurationOfZeroOrLessShowsTheStartForOneFrame) {
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        for (float scale : {1.0f, 0.0f}) {  // paused too: no division by zero, no endless routine
            SCOPED_TRACE(scale);
            engine::Time::SetTimeScale(scale);
            // Puts colour and rotation back, so that a result left by the previous pass can't
            // satisfy the checks.
            mat->SetColor("_BaseColor", Color::white());
            obj->transform().SetLocalRotation(Quaternion::identity());
            Lerper::ColorChange(runner, mat.get(), a, b, duration);
            Lerper::LocalRotationLerp(runner, Quaternion::Euler(0, 90, 0), duration);
            EXPECT_EQ(Base(), a);
            EXPECT_EQ(obj->transform().localRotation(), Quaternion::identity());
            Frames(1);
            EXPECT_EQ(Base(), b);
            ExpectSame(obj->transform().localRotation(), Quaternion::Euler(0, 90, 0));
            // Both routines have to be over after one frame, even at time scale 0, where no scaled
            // time passes.
            EXPECT_EQ(world.liveRoutineCount(), 0);
        }
    }
}

TEST_F(LerperTest, PausingFreezesProgressAndResumingFinishes) {
    Lerper::ColorChange(runner, mat.get(), a, b, 0.5f);
    Frames(10);
    engine::Time::SetTimeScale(0);
    Frames(1);  // writes the progress made up to the last unpaused frame
    const Color held = Base();
    Frames(60);
    EXPECT_EQ(Base(), held);
    engine::Time::SetTimeScale(1);
    Frames(2);  // one step writes what was frozen, the next moves on
    EXPECT_LT(Base().r, held.r);
    RunToEnd();
    EXPECT_EQ(Base(), b);
}

TEST_F(LerperTest, AFadeOnAnInactiveRunnerDoesNothing) {
    // There are two ways to be inactive, a disabled component and an inactive object, and each is
    // tried. The call returns an empty handle and doesn't even write the first colour.
    runner->SetEnabled(false);
    EXPECT_FALSE(Lerper::ColorChange(runner, mat.get(), a, b, 0.2f));
    Frames(30);
    EXPECT_EQ(Base(), Color(0.5f, 0.5f, 0.5f, 1));
    runner->SetEnabled(true);
    obj->SetActive(false);
    EXPECT_FALSE(Lerper::ColorChange(runner, mat.get(), a, b, 0.2f));
    EXPECT_EQ(Base(), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(LerperTest, RotationsInterpolateLinearlyAndNormaliseToTheExactTarget) {
    engine::SceneObject* parent = Make("Parent");
    // The turned parent makes local and world rotation differ, so a routine that wrote the wrong
    // one would miss its target.
    parent->transform().SetRotation(Quaternion::Euler(0, 45, 0));
    obj->transform().SetParent(&parent->transform(), false);
    const Quaternion start = Quaternion::Euler(10, 0, 0);
    const Quaternion target = Quaternion::Euler(0, 170, 30);

    struct Case {
        const char* name;
        bool world;
    } cases[] = {{"local", false}, {"world", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.world)
            obj->transform().SetRotation(start);
        else
            obj->transform().SetLocalRotation(start);
        auto current = [&] {
            return c.world ? obj->transform().rotation() : obj->transform().localRotation();
        };
        if (c.world)
            Lerper::WorldRotationLerp(runner, target, 1.0f);
        else
            Lerper::LocalRotationLerp(runner, target, 1.0f);
        Frames(15);  // p = 15/60 when written this frame
        Quaternion expected = Quaternion::Lerp(start, target, 15.0f / 60.0f);
        EXPECT_NEAR(Quaternion::Dot(current(), expected), 1.0f, 1e-4f);
        // Guards the choice of Lerp: a spherical interpolation at the same progress gives a
        // measurably different rotation, so switching to it would fail here.
        EXPECT_LT(Quaternion::Dot(current(), Quaternion::Slerp(start, target, 0.25f)), 0.99999f);
        RunToEnd();
        ExpectSame(current(), target);
    }
}

TEST_F(LerperTest, ATargetEqualToTheStartIsWrittenUnchangedEveryFrame) {
    const Quaternion q = Quaternion::Euler(0, 30, 0);
    obj->transform().SetLocalRotation(q);
    Lerper::LocalRotationLerp(runner, q, 0.2f);
    // 0.2 s takes 12 steps, so 15 frames cover the whole run and the end of the routine.
    for (int i = 0; i < 15; ++i) {
        Frames(1);
        EXPECT_NEAR(Quaternion::Dot(obj->transform().localRotation(), q), 1.0f, 1e-6f);
    }
    EXPECT_EQ(world.liveRoutineCount(), 0);
}

TEST_F(LerperTest, LocalPositionLerpReparentsAndSlidesToTheOrigin) {
    engine::SceneObject* slot = Make("Slot");
    slot->transform().SetPosition({0, 1, 0});
    obj->transform().SetPosition({4, 1, 0});
    // The object at (4, 1, 0) goes under a slot at (0, 1, 0), which makes its local position (4,
    // 0, 0). After 15 of the 30 steps x should be 2.
    Lerper::LocalPositionLerp(runner, &slot->transform(), 0.5f);
    EXPECT_EQ(obj->transform().parent(), &slot->transform());
    EXPECT_NEAR(obj->transform().localPosition().x, 4.0f, 1e-5f);  // world position kept
    Frames(15);
    EXPECT_NEAR(obj->transform().localPosition().x, 4.0f * (1.0f - 15.0f / 30.0f), 1e-3f);
    RunToEnd();
    EXPECT_EQ(obj->transform().localPosition(), Vector3::zero());
}

TEST_F(LerperTest, DeactivatingTheRunnerStopsItsRoutines) {
    Lerper::ColorChange(runner, mat.get(), a, b, 1.0f);
    Frames(10);
    const Color held = Base();
    obj->SetActive(false);
    // Two seconds are more than the fade had left, so a routine that was still alive would have
    // changed the colour.
    Frames(120);
    EXPECT_EQ(Base(), held);
    EXPECT_EQ(world.liveRoutineCount(), 0);
}

TEST_F(LerperTest, TwoFadesOnOneMaterialFightAndTheLaterWriteWins) {
    engine::SceneObject* other = Make("Other");
    Runner* second = other->AddComponent<Runner>();
    const Color green{0, 1, 0, 1};
    Lerper::ColorChange(runner, mat.get(), a, b, 0.5f);
    // Fading from green to green keeps the colour constant, so any other colour must come from the
    // first fade.
    Lerper::ColorChange(second, mat.get(), green, green, 0.25f);
    Frames(5);
    EXPECT_EQ(Base(), green);  // both write each frame, the later one last
    // By now 20 frames have passed: the second fade needed 15, while the first needs 30 and is
    // still running.
    Frames(15);                // the second has ended: the first takes over again
    EXPECT_NE(Base(), green);
    RunToEnd();
    EXPECT_EQ(Base(), b);
}

TEST_F(LerperTest, AMaterialThatGoesAwayEndsTheFadeQuietly) {
    Lerper::ColorChange(runner, mat.get(), a, b, 0.5f);
    // The routine outlives the material it was given, so it has to notice the loss on its next
    // step and end without logging an error.
    mat.reset();
    Frames(2);
    EXPECT_EQ(world.liveRoutineCount(), 0);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
