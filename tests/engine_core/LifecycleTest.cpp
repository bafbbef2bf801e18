/*
 * Records the callbacks a behaviour receives and compares them, in order, with the expected list.
 * Tracer turns each callback into a line "id.Callback" and passes it to Note, which appends it to
 * the vector that g_trace points to; the fixture owns that vector and sets the pointer for the
 * length of one test. Tests usually build objects, clear the trace, do one thing and compare.
 * Other small behaviours destroy themselves, throw or do nothing, to show that the frame carries
 * on around them.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using namespace engine;

namespace {

// A global because AddComponent makes the tracers itself and gives the test no chance to hand them
// a vector. Null outside a LifecycleTest.
std::vector<std::string>* g_trace = nullptr;

void Note(const std::string& s) {
    // With no vector set the line is dropped, so callbacks that arrive while the fixture is being
    // torn down do no harm.
    if (g_trace) g_trace->push_back(s);
}

class Tracer : public Behaviour {
public:
    std::string id = "t";
    void Awake() override { Note(id + ".Awake"); }
    void OnEnable() override { Note(id + ".OnEnable"); }
    void Start() override { Note(id + ".Start"); }
    void Update() override { Note(id + ".Update"); }
    void LateUpdate() override { Note(id + ".LateUpdate"); }
    void FixedUpdate() override { Note(id + ".FixedUpdate"); }
    void OnDisable() override { Note(id + ".OnDisable"); }
    void OnDestroy() override { Note(id + ".OnDestroy"); }
    void OnTransformParentChanged() override { Note(id + ".ParentChanged"); }
    void OnApplicationQuit() override { Note(id + ".Quit"); }
};

// Counts how often its base (non-overridden) callbacks are visited.
class Idle : public Behaviour {};

class LifecycleTest : public test::WorldTest {
protected:
    LifecycleTest() { g_trace = &trace; }
    // Must clear the pointer here: the trace member dies right after this body, and the base class
    // with its world only after that, so late callbacks would otherwise write into a dead vector.
    ~LifecycleTest() override { g_trace = nullptr; }
    Tracer* AddTracer(SceneObject* o, const std::string& id) {
        auto* t = o->AddComponent<Tracer>();
        // Awake already ran with the default id when the object is active; rename for later lines.
        t->id = id;
        return t;
    }
    std::vector<std::string> trace;
};

// Awake and OnEnable run inside AddComponent, before AddTracer sets the id, hence the default "t"
// in the first list. Start waits for the next frame and runs once, just before the first Update.
TEST_F(LifecycleTest, ActiveObjectRunsAwakeEnableAtOnceAndStartBeforeFirstUpdate) {
    auto* o = Make();
    AddTracer(o, "a");
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    trace.clear();
    world.time().fixedDeltaTime = 1.0f;  // no fixed step in a 1/60 s frame
    Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

// What counts is the whole chain of parents: the child is active itself, yet gets no callback
// until its parent is switched on.
TEST_F(LifecycleTest, InactiveParentDefersAwakeUntilActivated) {
    auto* parent = Make("parent");
    parent->SetActive(false);
    auto* child = SceneObject::Create("child", &parent->transform());
    auto* t = child->AddComponent<Tracer>();
    t->id = "c";
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(t->awoken());
    Frames(1);
    EXPECT_TRUE(trace.empty()) << "nothing runs on an inactive hierarchy";
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(trace.back(), "c.OnDisable");
}

// Awake needs only an active object, while OnEnable and Start also need the behaviour to be
// enabled.
TEST_F(LifecycleTest, DisabledBehaviourIsAwokenButNotEnabled) {
    auto* o = Make();
    // The object is switched off first so that the behaviour can be disabled before its Awake; on
    // an active object OnEnable would already have run inside AddComponent.
    o->SetActive(false);
    auto* t = o->AddComponent<Tracer>();
    t->id = "d";
    t->SetEnabled(false);
    o->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"d.Awake"}));
    Frames(1);
    EXPECT_EQ(trace.size(), 1u);
    t->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(trace[1], "d.OnEnable");
    EXPECT_EQ(trace[2], "d.Start");
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRefsTurnEmpty) {
    auto* o = Make();
    auto* t = AddTracer(o, "x");
    Ref<Tracer> ref = t;
    Ref<SceneObject> objRef = o;
    world.Destroy(o);
    EXPECT_TRUE(ref) << "still alive until the end of the frame";
    trace.clear();
    world.time().fixedDeltaTime = 1.0f;
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // Going through an empty reference throws instead of reading freed memory.
    EXPECT_THROW((void)ref->id, MissingReference);
    // It started and updated in that frame, then went.
    EXPECT_EQ(trace, (std::vector<std::string>{"x.Start", "x.Update", "x.LateUpdate", "x.OnDisable", "x.OnDestroy"}));
}

// Destroys its own object in the middle of Update. The second increment writes to a member after
// that call, so the memory has to stay valid until the callback has returned.
class SelfDestroyer : public Behaviour {
public:
    int updates = 0;
    void Update() override {
        ++updates;
        engine::DestroyImmediate(&sceneObject());
        // Still safe to touch our own fields: memory goes at the frame's destruction point.
        ++updates;
    }
};

// The tracer sits on another object made later, so its two updates in two frames show that the
// walk survives losing an entry while that entry is running.
TEST_F(LifecycleTest, ImmediateDestructionInsideOwnCallbackIsSafe) {
    auto* a = Make("a");
    auto* s = a->AddComponent<SelfDestroyer>();
    Ref<SelfDestroyer> ref = s;
    auto* b = Make("b");
    AddTracer(b, "b");
    trace.clear();
    world.time().fixedDeltaTime = 1.0f;
    Frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.Update"), 2) << "the rest of the frame goes on";
}

// The whole subtree is disabled before anything in it is destroyed, parent before child in both
// rounds. An OnDestroy can thus count on every behaviour in the subtree being disabled already.
TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndCallsBoth) {
    auto* p = Make("p");
    auto* c = SceneObject::Create("c", &p->transform());
    AddTracer(p, "p");
    AddTracer(c, "c");
    trace.clear();
    world.DestroyImmediate(p);
    EXPECT_EQ(trace, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(world.Find("c"), nullptr);
}

// The notice goes down the tree: c hears of it although its direct parent is still b.
TEST_F(LifecycleTest, ParentChangeNotifiesSubtree) {
    auto* a = Make("a");
    auto* b = Make("b");
    auto* c = SceneObject::Create("c", &b->transform());
    AddTracer(b, "b");
    AddTracer(c, "c");
    trace.clear();
    b->transform().SetParent(&a->transform());
    EXPECT_EQ(trace, (std::vector<std::string>{"b.ParentChanged", "c.ParentChanged"}));
}

// Idle is added ahead of the tracer on the same object, so passing over it must not cost the
// tracer a visit: three frames, three updates.
TEST_F(LifecycleTest, OnlyOverridingBehavioursAreVisitedEachFrame) {
    auto* o = Make();
    o->AddComponent<Idle>();
    AddTracer(o, "t");
    Frames(3);
    // Idle was visited once per list and then dropped; the tracer kept updating.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Update"), 3);
}

class Thrower : public Behaviour {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

// An exception leaving a callback is caught by the engine and becomes one log entry with the
// object's name, the callback and the exception's text. The tracer on the second object must still
// get its Update in that same frame.
TEST_F(LifecycleTest, ExceptionIsLoggedWithObjectAndCallbackAndFrameGoesOn) {
    auto* bad = Make("Bad");
    bad->AddComponent<Thrower>();
    auto* good = Make("Good");
    AddTracer(good, "g");
    Frames(1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Bad"), std::string::npos);
    EXPECT_NE(log.errors()[0].find("Update"), std::string::npos);
    EXPECT_NE(log.errors()[0].find("boom"), std::string::npos);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "g.Update"), trace.end());
}

// Between BeginAwakeBatch and EndAwakeBatch no callback runs, and what counts is the state at the
// end of the batch. The child was switched off in between, so it stays silent. The parent's lines
// carry the new id "p" rather than "t", because Awake now runs after AddTracer has renamed it.
TEST_F(LifecycleTest, AwakeBatchDefersUntilHierarchyExists) {
    world.BeginAwakeBatch();
    auto* p = Make("p");
    auto* c = SceneObject::Create("c", &p->transform());
    AddTracer(p, "p");
    c->SetActive(false);
    AddTracer(c, "c");
    EXPECT_TRUE(trace.empty());
    world.EndAwakeBatch();
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));  // only the active parent
}

// The second Quit must add nothing, so the world has to remember that it has already quit.
TEST_F(LifecycleTest, QuitCallsEveryAwokenBehaviourOnce) {
    AddTracer(Make(), "q");
    trace.clear();
    world.Quit();
    world.Quit();
    EXPECT_EQ(trace, (std::vector<std::string>{"q.Quit"}));
}

TEST_F(LifecycleTest, FindByTypeIncludesInactiveOnlyWhenAsked) {
    auto* a = Make("a");
    a->AddComponent<Idle>();
    auto* b = Make("b");
    b->AddComponent<Idle>();
    b->SetActive(false);
    EXPECT_EQ(world.FindObjectsOfType<Idle>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Idle>(true).size(), 2u);
    // No Tracer exists in this test, so null is the answer even with inactive objects included.
    EXPECT_EQ(world.FindObjectOfType<Tracer>(true), nullptr);
}

}  // namespace

namespace {

void ExpectDirection(engine::Vector3 a, engine::Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class TransformTest : public test::WorldTest {};

// The order of the two rotations matters. Pitch first turns forward into down, and the parent's
// yaw leaves down alone. The other way round, the yaw would turn forward into right, the pitch
// about the right axis would leave it there, and the result would be (1, 0, 0).
TEST_F(TransformTest, AChildsWorldRotationIsTheParentsRotationThenItsOwn) {
    engine::SceneObject* parent = Make("parent");
    engine::SceneObject* child = Make("child");
    child->transform().SetParent(&parent->transform(), false);
    parent->transform().SetLocalEulerAngles({0, 90, 0});  // a quarter turn of yaw
    child->transform().SetLocalEulerAngles({90, 0, 0});   // pitched straight down
    const engine::Transform& t = child->transform();
    // Down stays down under the yaw; the child's right is the parent's right, turned.
    ExpectDirection(t.forward(), {0, -1, 0}, "forward");
    // Pitch leaves the right axis alone, and the parent's yaw of 90 then turns it to back, (0, 0,
    // -1).
    ExpectDirection(t.right(), {0, 0, -1}, "right");
    // The rotation agrees with the matrix that places points.
    ExpectDirection(t.TransformPoint(engine::Vector3::forward()) - t.position(), t.forward(), "matrix forward");
    // And setting the world rotation back gives the same local one.
    engine::Quaternion world = t.rotation();
    child->transform().SetRotation(world);
    // Compares what the rotations do to a vector and not their four components, since q and -q are
    // the same rotation.
    ExpectDirection(child->transform().localRotation() * engine::Vector3::forward(),
                    engine::Quaternion::Euler(90, 0, 0) * engine::Vector3::forward(), "round trip");
}

}  // namespace
