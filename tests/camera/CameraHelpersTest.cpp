/*
 * Checks the small camera behaviours one at a time: a chasing camera with modes, roll and shake, a
 * smoothed follow camera, a billboard label, and helpers that copy a pose or mark a camera. Each
 * test builds its scene in code, sets the public fields, then lets frames or seconds pass and
 * compares the resulting transforms. Positions that are eased towards get a looser tolerance than
 * those set outright. The shared fixture supplies the world, the clock and the log that some tests
 * read for warnings or errors.
 */
#include <gtest/gtest.h>

#include "CameraFixture.h"
#include "engine/render/Camera.h"
#include "presentation/camera/Billboard.h"
#include "presentation/camera/CameraController.h"
#include "presentation/camera/ChaseCam.h"
#include "presentation/camera/DepthTexture.h"
#include "presentation/camera/LookPos.h"
#include "presentation/camera/StackFollow.h"

using namespace camtest;
using Tandrix::Utility::ChaseCam;

namespace {

// Compares axis by axis. The default tolerance suits values that are set directly; callers widen
// it to 1e-2 for a chase that only approaches its goal.
void ExpectNear(engine::Vector3 a, engine::Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class ChaseCamTest : public CameraTest {
protected:
    // A positive shake leaves the camera shaking from its first frame, and zero starts it chasing
    // at once.
    ChaseCam* MakeChase(float shake = 0.0f) {
        engine::SceneObject* o = Make("Chase");
        // Authored values arrive before the behaviour wakes, as from a scene file.
        o->SetActive(false);
        auto* c = o->AddComponent<ChaseCam>();
        c->shakeDuration = shake;
        c->chaseTime = 0.3f;
        o->SetActive(true);
        return c;
    }
    // The scene object belongs to the world; callers borrow its transform as an anchor or target.
    engine::Transform* Point(const char* name, engine::Vector3 p) {
        engine::SceneObject* o = Make(name);
        o->transform().SetPosition(p);
        return &o->transform();
    }
};

}  // namespace

TEST_F(ChaseCamTest, ChasesTheAnchorOfItsModeAndLooksAtTheTarget) {
    ChaseCam* c = MakeChase();
    // The index in moveTo is the camera mode, so A is mode 0 and B is mode 1.
    c->moveTo = {Point("A", {0, 5, -10}), Point("B", {10, 5, 0})};
    c->lookAt = Point("Target", {0, 0, 0});
    // Three seconds is ten times the chase time of 0.3, long enough for the eased position to come
    // within 0.01 of the anchor.
    Seconds(3.0f);
    ExpectNear(c->transform().position(), {0, 5, -10}, 1e-2f);
    ExpectNear(c->transform().forward(), engine::Vector3(0, -5, 10).normalized(), 1e-3f);

    // Modes outside the anchors keep the old one.
    for (int bad : {2, 7, -1}) {
        c->SetCameraMode(bad);
        EXPECT_EQ(c->cameraMode, 0) << bad;
    }
    c->SetCameraMode(1);
    EXPECT_EQ(c->cameraMode, 1);
    Seconds(3.0f);
    ExpectNear(c->transform().position(), {10, 5, 0}, 1e-2f);

    // A slower chase and back.
    c->DisableRotation();
    // Four times the authored 0.3. The next call has to restore the authored value, not just
    // shorten the chase.
    EXPECT_FLOAT_EQ(c->chaseTime, 1.2f);
    c->EnableRotation();
    EXPECT_FLOAT_EQ(c->chaseTime, 0.3f);

    c->Finish();
    // Finish moves the anchor of the current mode, here 1, and it is the local position that is
    // set.
    ExpectNear(c->moveTo[1]->localPosition(), {-6, 0, 0});
}

TEST_F(ChaseCamTest, RollFollowsTheRollTarget) {
    ChaseCam* c = MakeChase();
    // Seen from here the target lies straight along z, the axis the roll turns about, so the
    // camera's up can match the roll target's up.
    c->moveTo = {Point("A", {0, 0, -10})};
    c->lookAt = Point("Target", {0, 0, 0});
    engine::Transform* roll = Point("Roll", {0, 0, 0});
    roll->SetEulerAngles({0, 0, 90});
    c->rollTo = roll;
    Seconds(4.0f);
    ExpectNear(c->transform().up(), roll->up(), 1e-2f);
}

TEST_F(ChaseCamTest, WithoutAnchorsOnlyTheLookAtRuns) {
    ChaseCam* c = MakeChase();
    c->transform().SetPosition({3, 3, 3});
    // The target is directly below, so the view runs parallel to the world's up axis, the awkward
    // case for a look-at rotation.
    c->lookAt = Point("Target", {3, 0, 3});
    c->Shake();  // no anchor: nothing to shake around
    c->Finish();
    Seconds(0.5f);
    ExpectNear(c->transform().position(), {3, 3, 3});
    ExpectNear(c->transform().forward(), {0, -1, 0}, 1e-3f);
    EXPECT_FLOAT_EQ(c->shakeDuration, 0.0f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ChaseCamTest, AuthoredShakeRunsFromTheFirstFrameThenChases) {
    ChaseCam* c = MakeChase(0.5f);
    engine::Transform* anchor = Point("A", {0, 2, -5});
    c->moveTo = {anchor};
    // Starting on the anchor with the target in place means that movement measured below comes
    // from the shake and not from a chase.
    c->transform().SetPosition({0, 2, -5});
    c->lookAt = Point("Target", {0, 0, 0});
    engine::Quaternion still = c->transform().rotation();
    float moved = 0;
    int frames = 0;
    // The frame limit turns a countdown that never ends into a failed expectation below instead of
    // a hang.
    while (c->shakeDuration > 0 && frames < 120) {
        engine::Vector3 before = c->transform().position();
        Frames(1);
        ++frames;
        moved = std::max(moved, (c->transform().position() - before).magnitude());
        EXPECT_EQ(c->transform().rotation(), still);  // no look-at while shaking
    }
    EXPECT_NEAR(frames, 30, 1);  // 0.5 s at 60 frames a second, decreaseFactor 1
    EXPECT_GT(moved, 0.05f);
    EXPECT_LE((c->transform().position() - anchor->position()).magnitude(), 10.0f);
    // Then it settles back on the anchor.
    Seconds(3.0f);
    ExpectNear(c->transform().position(), anchor->position(), 1e-2f);
}

TEST_F(CameraTest, CameraControllerClosesItsShareEachPhysicsStep) {
    // The speed is clamped to 0..1 before use: 3 closes the whole way like 1, and -1 stays put
    // like 0.
    struct Case {
        float smoothSpeed;
        float share;  // of the remaining way per step
    };
    for (Case c : {Case{1, 1}, Case{0, 0}, Case{0.5f, 0.5f}, Case{3, 1}, Case{-1, 0}}) {
        SCOPED_TRACE(c.smoothSpeed);
        engine::SceneObject* target = Make("Target");
        target->transform().SetPosition({10, 0, 0});
        auto* cc = Make("Cam")->AddComponent<CameraController>();
        cc->target = &target->transform();
        cc->offset = {0, 4, -4};
        cc->smoothSpeed = c.smoothSpeed;
        engine::Vector3 goal{10, 4, -4};
        // Called directly, so exactly one physics step has run when the position is compared.
        cc->FixedUpdate();
        // The camera starts at the origin, so the share scales the goal itself: 0.5 gives (5, 2,
        // -2).
        ExpectNear(cc->transform().position(), goal * c.share);
        if (c.share > 0) {
            engine::Vector3 look = (target->transform().position() - cc->transform().position()).normalized();
            ExpectNear(cc->transform().forward(), look, 1e-3f);
        }
    }
    // Without a target it does nothing.
    auto* idle = Make("Idle")->AddComponent<CameraController>();
    idle->transform().SetPosition({1, 2, 3});
    Seconds(0.1f);
    ExpectNear(idle->transform().position(), {1, 2, 3});
}

TEST_F(CameraTest, BillboardDetachesWhenActiveAndFacesTheCamera) {
    engine::SceneObject* camObj = Make("Main Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    camObj->transform().SetEulerAngles({30, 20, 0});

    engine::SceneObject* parent = Make("Character");
    parent->transform().SetPosition({2, 0, 3});
    engine::SceneObject* label = engine::SceneObject::Create("Label", &parent->transform());
    auto* active = label->AddComponent<Billboard>();
    active->Parentscaler = &parent->transform();
    engine::SceneObject* hidden = engine::SceneObject::Create("Hidden", &parent->transform());
    // Switched off before the billboard is added, so the pass below meets an inactive one, which
    // has to stay under its parent.
    hidden->SetActive(false);
    auto* inactive = hidden->AddComponent<Billboard>();

    Tandrix::Utility::QXMonoBehaviour::Initialize();
    EXPECT_EQ(label->transform().parent(), nullptr);
    EXPECT_EQ(hidden->transform().parent(), &parent->transform());
    EXPECT_EQ(active->Cam.get(), cam);
    EXPECT_EQ(inactive->_Cam(), cam);  // the property finds it too

    // The label no longer has a parent, so following this move shows that it reads Parentscaler
    // each frame. The parent's turn must not carry over to it.
    parent->transform().SetPosition({5, 1, 5});
    parent->transform().SetEulerAngles({0, 90, 0});
    Frames(1);
    ExpectNear(label->transform().position(), engine::Vector3{5, 1, 5} + Billboard::kHover);
    // Facing means sharing the camera's forward direction, not pointing at the camera's position.
    ExpectNear(label->transform().forward(), camObj->transform().forward(), 1e-3f);
}

TEST_F(CameraTest, SmallHelpersFollowAndMark) {
    engine::SceneObject* stack = Make("StackPos");
    stack->transform().SetPositionAndRotation({1, 2, 3}, engine::Quaternion::Euler(0, 45, 0));
    auto* follow = Make("Stack")->AddComponent<StackFollow>();
    follow->stackpos = &stack->transform();
    Frames(1);
    ExpectNear(follow->transform().position(), {1, 2, 3});
    // The angle between the rotations is compared because a quaternion and its negation are the
    // same rotation, though their components differ.
    EXPECT_NEAR(engine::Quaternion::Angle(follow->transform().rotation(), stack->transform().rotation()), 0,
                1e-2);

    engine::SceneObject* camObj = Make("Cam");
    auto* cam = camObj->AddComponent<engine::Camera>();
    camObj->AddComponent<DepthTexture>();
    // A depth helper without a camera beside it must leave its reference empty and log a warning
    // naming its object.
    auto* lonely = Make("NoCam")->AddComponent<DepthTexture>();
    Frames(1);
    EXPECT_EQ(cam->depthTextureMode, engine::DepthTextureMode::Depth);
    EXPECT_FALSE(lonely->cam);
    EXPECT_TRUE(log.Contains("DepthTexture: no camera on NoCam"));

    // Holds only while no other LookPos is alive, so this comes before the one made below.
    EXPECT_EQ(LookPos::Instance(), nullptr);
    auto* look = Make("LookPos")->AddComponent<LookPos>();
    EXPECT_EQ(LookPos::Instance(), look);
}
