/*
 * Checks the small utility helpers: number remapping, nearest search, list shuffling, layer masks,
 * integer vectors, event triggers, polygon triangulation and random impulses. Pure functions run
 * as plain tests over case tables, while those needing objects, frames or random numbers use a
 * fixture with a fresh seeded world. Tests of random behaviour reset the seed and replay the draws
 * by hand, so they pin the number and order of draws as well as the outcome.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestWorld.h"
#include "tools/ComponentExtension.h"
#include "tools/LayerMaskExtension.h"
#include "tools/ListExtension.h"
#include "tools/PolygonTester.h"
#include "tools/QXEventTrigger.h"
#include "tools/QXMathf.h"
#include "tools/QXVector2Int.h"
#include "tools/RigidbodyExtension.h"
#include "tools/Triangulator.h"
#include "tools/UtilityTypes.h"

using namespace engine;
using namespace Tandrix::Utility;

namespace {

class UtilityTest : public test::WorldTest {
protected:
    UtilityTest() { RegisterUtilityTypes(); }
};

// An empty behaviour that gives the component searches a type no other object here carries.
class Marker : public Behaviour {};

TEST(QXMathfTest, Remap) {
    struct Case {
        float v, x1, y1, x2, y2, expected;
    };
    // Fields are the value, the source range, then the target range. Values outside the source
    // clamp, so 13 gives 200 and -3 gives 100, and the empty source 2 to 2 gives the target's
    // start instead of dividing by zero. Either range may run backwards: 2.5 is a quarter of the
    // way, so from 1 to 0 it gives 0.75.
    const Case cases[] = {
        {5, 0, 10, 100, 200, 150}, {-3, 0, 10, 100, 200, 100}, {13, 0, 10, 100, 200, 200},
        {5, 2, 2, 100, 200, 100},  {2.5f, 0, 10, 1, 0, 0.75f}, {5, 10, 0, 0, 1, 0.5f},
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(QXMathf::Remap(c.v, c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.v << " in [" << c.x1 << "," << c.y1 << "]";
}

TEST_F(UtilityTest, FindClosestKeepsTheEarlierOnTiesAndEmptyGivesNone) {
    auto at = [&](Vector3 p) {
        auto* m = Make()->AddComponent<Marker>();
        m->transform().SetPosition(p);
        return m;
    };
    // The first two markers are both 2 away from the origin and the third is 1.5 away, so swapping
    // the first two in the list shows that order decides a tie.
    Marker* a = at({2, 0, 0});
    Marker* b = at({-2, 0, 0});
    Marker* c = at({0, 1.5f, 0});
    EXPECT_EQ(QXMathf::FindClosest<Marker>({0, 0, 0}, {a, b}), a);
    EXPECT_EQ(QXMathf::FindClosest<Marker>({0, 0, 0}, {b, a}), b);
    EXPECT_EQ(QXMathf::FindClosest<Marker>({0, 0, 0}, {a, b, c}), c);
    EXPECT_EQ(QXMathf::FindClosest<Marker>({0, 0, 0}, {}), nullptr);
}

TEST_F(UtilityTest, ShuffleDrawsOncePerIndexFromTheEnd) {
    for (int n : {0, 1, 2, 5, 30}) {
        std::vector<int> list(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) list[static_cast<size_t>(i)] = i;
        uint64_t before = world.random().draws();
        auto& same = ListExtension::Shuffle(list);
        EXPECT_EQ(&same, &list);
        // One draw per index except the last remaining one: 5 items take 4 draws, 30 take 29, and
        // 0 or 1 take none. An extra draw would shift every later random result for the same seed.
        EXPECT_EQ(world.random().draws() - before, static_cast<uint64_t>(n < 2 ? 0 : n - 1)) << n;
        // Sorting a copy back to 0 to n-1 shows that shuffling neither lost nor duplicated an
        // item.
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    }
    // The same draws replayed by hand give the same order.
    std::vector<int> list{0, 1, 2, 3, 4}, expected = list;
    world.random().InitState(77);
    ListExtension::Shuffle(list);
    world.random().InitState(77);
    // The upper bound of Range is exclusive for integers: the first round swaps index 4 with one
    // of 0 to 4, the last swaps index 1 with 0 or 1.
    for (int n = 5; n >= 2; --n)
        std::swap(expected[static_cast<size_t>(n - 1)],
                  expected[static_cast<size_t>(world.random().Range(0, n))]);
    EXPECT_EQ(list, expected);
}

TEST(ListExtensionTest, SwapAndRemove) {
    std::vector<std::string> l{"a", "b", "c", "b"};
    ListExtension::Swap(l, 0, 2);
    EXPECT_EQ(l, (std::vector<std::string>{"c", "b", "a", "b"}));
    EXPECT_EQ(ListExtension::QX_Remove(l, std::string("b")), "b");
    EXPECT_EQ(l, (std::vector<std::string>{"c", "a", "b"}));  // the first one only
    // A value that is not found is still returned, so the return value does not tell whether
    // anything was removed; the size check below does.
    EXPECT_EQ(ListExtension::QX_Remove(l, std::string("z")), "z");
    EXPECT_EQ(l.size(), 3u);
    EXPECT_THROW(ListExtension::Swap(l, 0, 3), std::out_of_range);
}

TEST_F(UtilityTest, ComponentsInChildrenWithoutParent) {
    SceneObject* root = Make("root");
    Marker* own = root->AddComponent<Marker>();
    SceneObject* c1 = SceneObject::Create("c1", &root->transform());
    SceneObject* c2 = SceneObject::Create("c2", &root->transform());
    SceneObject* off = SceneObject::Create("off", &root->transform());
    Marker* m1 = c1->AddComponent<Marker>();
    Marker* m2 = c2->AddComponent<Marker>();
    off->AddComponent<Marker>();
    off->SetActive(false);
    // The result follows child order and leaves out both the root's own marker and the one on the
    // inactive child.
    EXPECT_EQ(ComponentExtension::GetComponentsInChildrensWithoutParent<Marker>(*own),
              (std::vector<Marker*>{m1, m2}));
    SceneObject* bare = Make("bare");
    EXPECT_TRUE(ComponentExtension::GetComponentsInChildrensWithoutParent<Marker>(bare->transform()).empty());
}

TEST(SmallTypesTest, LayerMaskAndVector2Int) {
    LayerMask mask((1 << 0) | (1 << 4));
    struct Case {
        int layer;
        bool in;
    };
    // Layers wrap modulo 32 as shift counts: 36 and -28 both mean bit 4, and 32 means bit 0. The
    // mask holds bits 0 and 4 only, so 5 is out.
    for (auto c :
         {Case{4, true}, Case{5, false}, Case{0, true}, Case{36, true}, Case{32, true}, Case{-28, true}})
        EXPECT_EQ(LayerMaskExtension::Contains(mask, c.layer), c.in) << c.layer;
    // Bit 31 is the sign bit, so the masked result is negative and a test for greater than zero
    // would miss it.
    EXPECT_TRUE(LayerMaskExtension::Contains(LayerMask(INT32_MIN), 31));

    // Conversion truncates toward zero: -2.9 becomes -2, not -3, and -0.5 becomes 0.
    QXVector2Int v(Vector2{2.9f, -2.9f});
    EXPECT_EQ(v, QXVector2Int(2, -2));
    EXPECT_EQ(v.GetVector2(), Vector2(2, -2));
    v.SetFromVector2({-0.5f, 7.99f});
    EXPECT_EQ(v, QXVector2Int(0, 7));
    // Adding past either limit is expected to wrap around, although plain signed overflow is
    // undefined in C++.
    QXVector2Int big(INT32_MAX, INT32_MIN);
    big.Add({1, -1});
    EXPECT_EQ(big, QXVector2Int(INT32_MIN, INT32_MAX));
}

TEST_F(UtilityTest, EventTriggerRunsPersistentCallsThenListeners) {
    SceneObject* door = Make("door");
    SceneObject* lamp = Make("lamp");
    auto* trigger = door->AddComponent<QXEventTrigger>();
    std::vector<int> order;
    PersistentCall call;
    call.target = &lamp->transform();
    call.method = "SetActive";
    call.argument = EventArgument::Bool;
    call.boolValue = false;
    trigger->myEvent.persistentCalls.push_back(call);
    // Records 0 if the lamp is already off when the listener runs, which proves that the
    // persistent call came first. The returned id is what removes this listener later.
    int id = trigger->myEvent.AddListener([&] { order.push_back(lamp->activeSelf() ? 1 : 0); });
    trigger->myEvent.AddListener([&] { order.push_back(2); });
    trigger->Raise();
    EXPECT_EQ(order, (std::vector<int>{0, 2}));  // the lamp was off before the listeners ran
    trigger->myEvent.RemoveListener(id);
    order.clear();
    trigger->Raise();
    EXPECT_EQ(order, (std::vector<int>{2}));

    // A chain through a second trigger's "Raise", and broken calls that fail loudly.
    auto* second = lamp->AddComponent<QXEventTrigger>();
    int raised = 0;
    second->myEvent.AddListener([&] { ++raised; });
    trigger->myEvent.persistentCalls[0].target = second;
    trigger->myEvent.persistentCalls[0].method = "Raise";
    trigger->Raise();
    EXPECT_EQ(raised, 1);
    // An unknown method name is accepted when set and throws only when the trigger is raised.
    trigger->myEvent.persistentCalls[0].method = "Explode";
    EXPECT_THROW(trigger->Raise(), std::invalid_argument);
    // Destroying the lamp takes the second trigger with it. The method name is still the unknown
    // one, so the different exception shows that a missing target is detected before the name is
    // looked up.
    world.DestroyImmediate(lamp);
    EXPECT_THROW(trigger->Raise(), MissingReference);
}

TEST(TriangulatorTest, Cases) {
    struct Case {
        const char* what;
        std::vector<Vector2> points;
        std::vector<int32_t> expected;
    };
    // Each three indices form one triangle, and n points give n-2 of them unless the shape has no
    // area. Triangles come out clockwise whichever way the outline was wound: the
    // counter-clockwise square gives 3, 2, 1, which runs (0,1), (1,1), (1,0).
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 0}}, {}},
        {"square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 2, 1, 1, 0, 3}},
        {"square cw", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 2, 3, 0}},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 2}},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, {}},
        // (1, 1) lies on the closing edge of the first candidate ear (3, 0, 1) and blocks it, so
        // clipping starts at (0, 1, 2) instead.
        {"point on an ear's edge", {{0, 0}, {2, 0}, {1, 1}, {0, 2}}, {0, 3, 2, 2, 1, 0}},
    };
    for (auto& c : cases) EXPECT_EQ(Triangulator(c.points).Triangulate(), c.expected) << c.what;
}

TEST_F(UtilityTest, PolygonTesterBuildsAMeshFacingTheCamera) {
    Material mat;
    SceneObject* h = Make("outline");
    auto* handler = h->AddComponent<PointGizmoHandler>();
    // A counter-clockwise rectangle, so it yields the same indices as the counter-clockwise square
    // above; the clockwise triangles go with the normal along negative z checked below.
    handler->vertices = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    handler->SetMaterial(&mat);
    std::vector<GizmoSphere> spheres;
    handler->DrawGizmos(spheres);
    ASSERT_EQ(spheres.size(), 4u);
    EXPECT_EQ(spheres[2].center, Vector3(2, 1, 0));
    EXPECT_FLOAT_EQ(spheres[2].radius, 0.1f);
    EXPECT_EQ(spheres[2].color, Color(1, 0, 0, 1));

    auto* tester = Make("tester")->AddComponent<PolygonTester>();
    tester->handler = handler;
    tester->DoTriangulate();
    auto* filter = tester->GetComponent<MeshFilter>();
    auto* renderer = tester->GetComponent<MeshRenderer>();
    ASSERT_TRUE(filter && renderer);
    EXPECT_EQ(renderer->sharedMaterial(), &mat);
    EXPECT_EQ(tester->meshMaterial.get(), &mat);
    Mesh* m = filter->mesh();
    EXPECT_EQ(m->triangles(), (std::vector<int32_t>{3, 2, 1, 1, 0, 3}));
    EXPECT_EQ(m->vertices[1], Vector3(2, 0, 0));
    EXPECT_EQ(m->normals[0], Vector3(0, 0, -1));
    EXPECT_EQ(m->bounds().size(), Vector3(2, 1, 0));

    // Without a handler there is no outline to read, and the call throws instead of building an
    // empty mesh.
    auto* orphan = Make("orphan")->AddComponent<PolygonTester>();
    EXPECT_THROW(orphan->DoTriangulate(), MissingReference);
}

TEST_F(UtilityTest, RandomDashDrawsSignedMagnitudesInOrder) {
    RegisterPhysicsTypes();
    auto* rb = Make("body")->AddComponent<Rigidbody>();
    // Gravity would add to the y velocity and could hide the sign of the drawn force.
    rb->SetUseGravity(false);
    world.random().InitState(5);
    RigidbodyExtension::RandomDash(*rb, 2, 3);
    world.random().InitState(5);
    float expected[3];
    // Each axis, in x, y, z order, draws a magnitude and then a 0 or 1 for its sign, so a
    // magnitude of 2.4 followed by 0 means -2.4. Swapping the two draws would break the replay.
    for (float& e : expected) {
        float mag = world.random().Range(2.0f, 3.0f);
        e = world.random().Range(0, 2) == 0 ? -mag : mag;
    }
    Frames(2);  // at least one physics step of the force
    Vector3 v = rb->velocity();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(std::fabs(v[i]), 0.0f);
        // Only the direction is compared, because the velocity that results from the force also
        // depends on the physics step.
        EXPECT_EQ(v[i] > 0, expected[i] > 0) << i;
    }
}

}  // namespace
