/*
 * Checks how a brain picks one virtual camera and moves the real camera to its pose, by a cut or a
 * blend. The tests switch objects on and off or move targets, run frames, and read the brain's own
 * transform, which is what the screen shows. The choice is made while a frame runs, so changes
 * made between two frames count only by their end result. Expected blend values rely on a frame
 * lasting 1/60 second.
 */
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "support/TestWorld.h"

#include <algorithm>

using namespace engine;

namespace {

// The brain sits on the same object as the real camera, so its transform is the shown pose. A
// linear blend of one second makes progress equal to frames divided by 60.
class VcamTest : public test::WorldTest {
protected:
    VcamTest() {
        SceneObject* main = Make("Main Camera");
        camera = main->AddComponent<Camera>();
        brain = main->AddComponent<CameraBrain>();
        brain->defaultBlend.ease = Ease::Linear;
        brain->defaultBlend.time = 1.0f;
    }
    VirtualCamera* Vcam(const std::string& name, Vector3 at, bool active = true) {
        SceneObject* o = Make(name);
        o->transform().SetPosition(at);
        // Deactivating before the component is added means the virtual camera does not become
        // active until the test switches its object on, so recency starts from that moment.
        if (!active) o->SetActive(false);
        return o->AddComponent<VirtualCamera>();
    }
    static void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    Vector3 Shown() const { return brain->transform().position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

}  // namespace

TEST_F(VcamTest, LiveCameraIsTheMostRecentlyActivatedOfTheHighestPriority) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    VirtualCamera* b = Vcam("B", {10, 0, 0}, false);
    VirtualCamera* c = Vcam("C", {20, 0, 0}, false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_FALSE(brain->IsBlending());  // the first camera is a cut
    ExpectNear(Shown(), {0, 0, 0});

    // Both come on before the same frame; the later call wins, so B is live although C was
    // switched on too.
    c->sceneObject().SetActive(true);
    b->sceneObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    // Re-activating an older one makes it live again.
    c->sceneObject().SetActive(false);
    c->sceneObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
    // Priority outranks recency.
    a->priority = 20;
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    // Disabling the component is enough to drop A despite its priority. C then beats B because it
    // was activated last.
    a->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);

    // Turning the live one off and on again in one frame (as a view switch does) is no change.
    c->sceneObject().SetActive(false);
    c->sceneObject().SetActive(true);
    // Seventy frames outlast the 60-frame blend from A to C, so any blending seen afterwards would
    // have to come from the next off-and-on.
    Frames(70);
    ASSERT_FALSE(brain->IsBlending());
    c->sceneObject().SetActive(false);
    c->sceneObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());

    // With none live the camera stays put.
    b->sceneObject().SetActive(false);
    c->sceneObject().SetActive(false);
    Vector3 before = Shown();
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(Shown(), before);
}

TEST_F(VcamTest, BlendProgressesOverTheBlendTime) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    a->fieldOfView = 40;
    VirtualCamera* b = Vcam("B", {10, 0, 0}, false);
    b->fieldOfView = 80;
    b->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // A must be live for a frame first; otherwise B would be the first camera and would cut
    // instead of blending.
    Frames(1);
    a->sceneObject().SetActive(false);
    b->sceneObject().SetActive(true);
    struct Step {
        int frames;  // frames since the switch, the switch frame included
        float t;     // expected progress
    } steps[] = {{1, 1.0f / 60}, {30, 0.5f}, {45, 0.75f}, {59, 59.0f / 60}};
    int done = 0;
    for (const Step& s : steps) {
        // Step counts are totals since the switch, so only the difference is run. At 45 frames t
        // is 0.75: x is 7.5, the field of view 70 and the yaw 67.5.
        Frames(s.frames - done);
        done = s.frames;
        EXPECT_TRUE(brain->IsBlending()) << s.frames;
        EXPECT_NEAR(brain->blendProgress(), s.t, 1e-4f) << s.frames;
        ExpectNear(Shown(), {10 * s.t, 0, 0});
        EXPECT_NEAR(camera->fieldOfView, 40 + 40 * s.t, 1e-3f);
        EXPECT_NEAR(brain->transform().eulerAngles().y, 90 * s.t, 0.05f);
    }
    // This is the 60th frame: progress reaches 1, the blend ends and B's values hold exactly.
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(Shown(), {10, 0, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);
}

TEST_F(VcamTest, EasedCustomAndInterruptedBlends) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    VirtualCamera* b = Vcam("B", {10, 0, 0}, false);
    VirtualCamera* c = Vcam("C", {0, 10, 0}, false);
    brain->defaultBlend.ease = Ease::InQuad;
    // The empty source name matches every camera, and a time of 0 means a cut.
    brain->customBlends.push_back({"", "C", {Ease::Linear, 0.0f, {}}});  // any to C cuts
    Frames(1);
    a->sceneObject().SetActive(false);
    b->sceneObject().SetActive(true);
    Frames(30);
    // Half time gives 0.5 squared = 0.25, and a quarter of the way to B is 2.5.
    ExpectNear(Shown(), {2.5f, 0, 0});  // in-quad at half time
    // Switching mid-blend starts from what is on screen; here the custom pair cuts.
    c->sceneObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(Shown(), {0, 10, 0});
    // From C back to B blends from C's pose over the default time.
    c->sceneObject().SetActive(false);
    Frames(60);
    ExpectNear(Shown(), {10, 0, 0});
    // BlendFor returns a reference, so comparing addresses proves that C to B falls back to the
    // default itself and not to an equal copy.
    EXPECT_EQ(&brain->BlendFor(c, *b), &brain->defaultBlend);
    EXPECT_EQ(brain->BlendFor(a, *c).time, 0.0f);
}

TEST_F(VcamTest, FollowOffsetIsReadAndWrittenAndLookAtAims) {
    SceneObject* player = Make("Player");
    player->transform().SetPosition({5, 0, 5});
    VirtualCamera* v = Vcam("Game", {0, 0, 0});
    v->follow = &player->transform();
    v->lookAt = &player->transform();
    v->followOffset = {0, 16, -14.2f};
    Frames(1);
    // Target {5, 0, 5} plus the offset gives {5, 16, -9.2}. Without damping the camera gets there
    // in one frame, and its aim is the reversed offset.
    ExpectNear(Shown(), {5, 16, -9.2f});
    ExpectNear(brain->transform().forward(), (Vector3{0, -16, 14.2f}).normalized());

    // Code reads and writes the offset; the camera follows from the next frame.
    Vector3 o = v->followOffset;
    o.y = 18;
    v->followOffset = o;
    player->transform().SetPosition({0, 0, 0});
    Frames(1);
    ExpectNear(Shown(), {0, 18, -14.2f});
    EXPECT_FLOAT_EQ(v->followOffset.y, 18);

    // In the target's frame the offset turns with the target.
    v->followSpace = VirtualCamera::FollowSpace::Target;
    v->followOffset = {0, 0, -10};
    player->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(1);
    // A yaw of 90 degrees turns +z into +x, so 10 behind the target becomes x = -10.
    ExpectNear(Shown(), {-10, 0, 0});

    // A destroyed target leaves the camera where it was.
    DestroyImmediate(player);
    Frames(2);
    ExpectNear(Shown(), {-10, 0, 0});
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VcamTest, DampingSettlesTowardTheTarget) {
    SceneObject* player = Make("Player");
    VirtualCamera* v = Vcam("Game", {0, 0, 0});
    v->follow = &player->transform();
    v->followOffset = {0, 0, 0};
    v->damping = {0.5f, 0, 0};
    // This frame settles the camera on the target, so the damped move below starts from x = 0.
    Frames(1);
    player->transform().SetPosition({10, 5, 0});
    Frames(1);
    EXPECT_GT(Shown().x, 0.0f);
    EXPECT_LT(Shown().x, 10.0f);
    EXPECT_FLOAT_EQ(Shown().y, 5.0f);  // undamped axis
    // Five seconds is ten times the damping value, enough to come within 0.01 of the target.
    Seconds(5);
    ExpectNear(Shown(), {10, 5, 0}, 1e-2f);
}

TEST_F(VcamTest, PausedGameBlendsOnlyOnRealTimeWhenAsked) {
    VirtualCamera* a = Vcam("A", {0, 0, 0});
    VirtualCamera* b = Vcam("B", {10, 0, 0}, false);
    Frames(1);
    Time::SetTimeScale(0);
    a->sceneObject().SetActive(false);
    b->sceneObject().SetActive(true);
    Frames(30);
    EXPECT_FLOAT_EQ(brain->blendProgress(), 0.0f);
    // Switched on mid-blend, this resumes the waiting blend from 0; 30 real frames then bring it
    // to 0.5.
    brain->ignoreTimeScale = true;
    Frames(30);
    EXPECT_NEAR(brain->blendProgress(), 0.5f, 1e-4f);
}

TEST_F(VcamTest, TypesRegister) {
    RegisterVcamTypes();
    ASSERT_NE(TypeRegistry::Instance().Find("VirtualCamera"), nullptr);
    ASSERT_NE(TypeRegistry::Instance().Find("CameraBrain"), nullptr);
    EXPECT_NE(EnumInfoOf<Ease>().ValueOf("InOutCubic"), nullptr);
    EXPECT_NE(EnumInfoOf<VirtualCamera::FollowSpace>().ValueOf("Target"), nullptr);
}

TEST_F(VcamTest, ShakeJoltsTheShownPoseAndSettlesBackOnIt) {
    Vcam("a", {0, 5, -10});
    Frames(2);
    const Vector3 still = Shown();
    brain->Shake(0.5f, 0.3f);
    // If this were accepted it would run for 60 frames and still be active at the final checks,
    // which come after 22.
    brain->Shake(0.1f, 1.0f);  // weaker than what runs: ignored, so it ends with the first
    float furthest = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        furthest = std::max(furthest, (Shown() - still).magnitude());
        EXPECT_LE((Shown() - still).magnitude(), 0.5f + 1e-3f);
    }
    EXPECT_GT(furthest, 0.05f);
    // With the 12 frames above this makes 22, past the 18 frames that 0.3 seconds take.
    Frames(10);
    ExpectNear(Shown(), still);
    EXPECT_EQ(brain->shakeAmplitude(), 0.0f);
    EXPECT_NEAR(brain->output().position.x, still.x, 1e-5f) << "the shake never leaks into the pose itself";
}
