/*
 * Steps a test world through frames and checks what the engine does around them: fixed steps and
 * time scaling, poses in a hierarchy, scene unloading, and the life of subsystems. Small
 * behaviours and subsystems count their own callbacks, and the tests compare those counts after a
 * known number of frames. The teardown test works differently: its subsystems are gone by the time
 * results are read, so they write into the shared g_teardown, which has to be reset before the
 * world is built.
 */
#include "support/TestWorld.h"

using namespace engine;

namespace {

class FixedCounter : public Behaviour {
public:
    int fixed = 0, updates = 0;
    // Holds what Time::deltaTime() returned inside FixedUpdate, which must be the fixed step and
    // not the length of the frame.
    float seenFixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        seenFixedDelta = Time::deltaTime();
    }
    void Update() override { ++updates; }
};

class FrameTest : public test::WorldTest {};

TEST_F(FrameTest, FixedStepsFollowScaledTime) {
    auto* c = Make()->AddComponent<FixedCounter>();
    Seconds(1.0f);
    // One second at 0.02 s a step is 50 steps. One step either way is allowed, because adding up
    // frame times in floats may push a step over the edge.
    EXPECT_NEAR(c->fixed, 50, 1);
    EXPECT_FLOAT_EQ(c->seenFixedDelta, 0.02f);
    Time::SetTimeScale(0);
    int before = c->fixed;
    Seconds(1.0f);
    EXPECT_EQ(c->fixed, before) << "no physics steps while paused";
    // Each Seconds(1.0f) runs 60 frames, so both calls together give 120 updates, paused or not.
    EXPECT_EQ(c->updates, 120) << "frames still run";
}

TEST_F(FrameTest, DeltaIsClampedAndScaled) {
    Time::SetTimeScale(0.5f);
    world.Step(1.0f);
    // The clamp comes before the scale: 1 s is cut to 1/3 s, then halved to 1/6 s. Scaling first
    // would give 0.5 s, cut to 1/3 s.
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.5f / 3.0f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 1.0f);
    Time::SetTimeScale(-2);
    // A negative scale is stored as 0, so time can stop but not run backwards.
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(FrameTest, TransformHierarchyKeepsWorldPose) {
    auto* parent = Make("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* child = Make("c");
    child->transform().SetPosition({10, 0, 5});
    child->transform().SetParent(&parent->transform());
    // SetParent kept the child's world pose, so the local one was worked out: the offset from the
    // parent is (0, 0, 5), and undoing the parent's yaw of 90 turns it into (-5, 0, 0).
    Vector3 lp = child->transform().localPosition();
    EXPECT_NEAR(lp.x, -5, 1e-4);
    EXPECT_NEAR(lp.z, 0, 1e-4);
    // Moving the parent carries the child along: its local (-5, 0, 0), yawed by 90 again, lands at
    // (0, 0, 5).
    parent->transform().SetPosition({0, 0, 0});
    Vector3 wp = child->transform().position();
    EXPECT_NEAR(wp.x, 0, 1e-4);
    EXPECT_NEAR(wp.z, 5, 1e-4);
    EXPECT_EQ(parent->transform().Find("c"), &child->transform());
    EXPECT_THROW(parent->transform().GetChild(3), std::out_of_range);
    // Hanging the parent under its own child would close a loop, so it is refused.
    EXPECT_THROW(parent->transform().SetParent(&child->transform()), std::invalid_argument);
}

TEST_F(FrameTest, WorldVersionGrowsWhenAParentMoves) {
    auto* parent = Make("p");
    auto* child = SceneObject::Create("c", &parent->transform());
    uint64_t v = child->transform().worldVersion();
    parent->transform().SetPosition({1, 2, 3});
    // The child itself was not touched, so code that compares versions can notice a move made
    // higher up.
    EXPECT_GT(child->transform().worldVersion(), v);
}

TEST_F(FrameTest, UnloadingASceneDestroysItsObjects) {
    Scene& extra = world.CreateScene("Extra");
    auto* o = world.CreateObject("inExtra", &extra);
    Ref<SceneObject> ref = o;
    EXPECT_EQ(o->scene(), &extra);
    world.UnloadSceneImmediate(extra);
    // No frame runs in between: the reference is empty as soon as the unload returns, and the raw
    // pointer o must not be used any more.
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.FindScene("Extra"), nullptr);
}

}  // namespace

namespace {

struct LateSystem : engine::Subsystem {
    explicit LateSystem(engine::World&) {}
    int afterUpdates = 0;
    void OnAfterUpdate() override { ++afterUpdates; }
};

struct EagerSystem : engine::Subsystem {
    explicit EagerSystem(engine::World& w) : world(w) {}
    engine::World& world;
    // Runs while the world is walking its subsystems. The first call makes LateSystem, later ones
    // find the same one.
    void OnAfterUpdate() override { engine::GetSystem<LateSystem>(world); }
};

class SystemsTest : public test::WorldTest {};

// A subsystem made in the middle of a walk can be looked up at once but gets its first callback in
// the next frame: 0 after frame one, 2 after two more.
TEST_F(SystemsTest, ASystemMadeDuringAPhaseJoinsAfterTheWalk) {
    world.GetSystem<EagerSystem>();
    Frames(1);
    auto* late = world.FindSystem<LateSystem>();
    ASSERT_NE(late, nullptr) << "found even while it waits to join";
    EXPECT_EQ(late->afterUpdates, 0);
    Frames(2);
    EXPECT_EQ(late->afterUpdates, 2);
    EXPECT_EQ(&world.GetSystem<LateSystem>(), late) << "never made twice";
}


// Teardown: a subsystem's destructor may still look up and make subsystems through the world.
struct Teardown {
    int earlierSeenByLater = 0;
    int selfStillRegistered = 0;
    int madeLateDestroyed = 0;
};
// Global because the counts must outlive the world whose destruction fills them in.
Teardown g_teardown;

struct MadeDuringTeardown : engine::Subsystem {
    explicit MadeDuringTeardown(engine::World&) {}
    int Order() const override { return 50; }
    ~MadeDuringTeardown() override { ++g_teardown.madeLateDestroyed; }
};
struct AlsoMadeDuringTeardown : engine::Subsystem {
    explicit AlsoMadeDuringTeardown(engine::World&) {}
    int Order() const override { return 60; }
    ~AlsoMadeDuringTeardown() override { ++g_teardown.madeLateDestroyed; }
};
struct EarlierSystem : engine::Subsystem {
    explicit EarlierSystem(engine::World&) {}
    int Order() const override { return -10; }
    int pokes = 0;
};
struct LaterSystem : engine::Subsystem {
    explicit LaterSystem(engine::World& w) : world(w) {}
    engine::World& world;
    int Order() const override { return 10; }
    // Runs during the world's teardown and uses the world in three ways: it finds a system with a
    // lower order, fails to find itself, and makes two new ones.
    ~LaterSystem() override {
        if (auto* e = engine::FindSystem<EarlierSystem>(world)) {
            // Writes to the other system's memory, so that system must really be alive and not
            // merely still listed.
            ++e->pokes;
            ++g_teardown.earlierSeenByLater;
        }
        if (engine::FindSystem<LaterSystem>(world)) ++g_teardown.selfStillRegistered;
        // Two newcomers: the first takes the freed place, the second makes the list grow.
        engine::GetSystem<MadeDuringTeardown>(world);
        engine::GetSystem<AlsoMadeDuringTeardown>(world);
    }
};

TEST(WorldTeardown, ASubsystemDestructorCanStillUseTheWorld) {
    g_teardown = {};
    {
        test::OwnedWorld world;
        world.GetSystem<EarlierSystem>();
        world.GetSystem<LaterSystem>();
    }
    EXPECT_EQ(g_teardown.earlierSeenByLater, 1) << "later systems go first, earlier ones still live";
    EXPECT_EQ(g_teardown.selfStillRegistered, 0) << "a dying system is no longer found";
    EXPECT_EQ(g_teardown.madeLateDestroyed, 2) << "systems made during teardown is destroyed too";
}

}  // namespace
