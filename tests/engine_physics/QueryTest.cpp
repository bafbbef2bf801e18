/*
 * Checks raycasts, collider bounds and closest points, and how bad collider and body values are
 * refused. Tests build colliders with the fixture's Box, Make and Body helpers, then question
 * Physics or the collider itself; none calls Steps before a query, so scene changes have to reach
 * queries without a simulation step. RaycastTest adds a row of three boxes along +x that its tests
 * reuse, moving or relabelling some of them. Errors show in two ways: setters throw, while a bad
 * size that came in past the setters, or a bad layer, ends as log text and a collider that queries
 * cannot find.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "support/OwnedWorld.h"

using namespace engine;

namespace test {
namespace {

// A wall on layer 8 at x = 5, a trigger on layer 9 at x = 3, a far wall on layer 0 at x = 10.
class RaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        // Each box is 1 wide along x, so its near face lies 0.5 before its centre: 4.5 for Wall,
        // 2.5 for Zone, 9.5 for Far. Those are the distances expected below.
        Box("Wall", {5, 0, 0}, {1, 4, 4})->sceneObject().layer = 8;
        Box("Zone", {3, 0, 0}, {1, 4, 4}, true)->sceneObject().layer = 9;
        // Far keeps the layer it was created with; the rows that use 1 << 0 need that to be 0.
        Box("Far", {10, 0, 0}, {1, 4, 4});
    }
};

// Sends one ray from the origin along +x and varies only mask, trigger mode and length, so the
// expected box is the nearest one that the row still lets through.
TEST_F(RaycastTest, MasksTriggersAndDistance) {
    struct Case {
        const char* name;
        int32_t mask;
        QueryTriggerInteraction triggers;
        float maxDistance;
        const char* expect;  // nullptr: no hit
        // The ray starts at the origin and runs along +x, so this is also the x of the hit point.
        // Unused for rows that expect no hit.
        float distance;
    };
    // The first row needs the global setting to let triggers be hit, as UseGlobal defers to it.
    // ~(1 << 9) clears just Zone's bit, so Wall is next. In the "too short" row Zone is ignored as
    // a trigger and a length of 4.0 ends before Wall's face at 4.5.
    const Case cases[] = {
        {"everything, triggers hit", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, 100, "Zone",
         2.5f},
        {"triggers skipped", Physics::AllLayers, QueryTriggerInteraction::Ignore, 100, "Wall", 4.5f},
        {"trigger layer masked out", ~(1 << 9), QueryTriggerInteraction::Collide, 100, "Wall", 4.5f},
        {"only layer 0", 1 << 0, QueryTriggerInteraction::Collide, 100, "Far", 9.5f},
        {"only layer 8", 1 << 8, QueryTriggerInteraction::Collide, 100, "Wall", 4.5f},
        {"too short", Physics::AllLayers, QueryTriggerInteraction::Ignore, 4.0f, nullptr, 0},
        {"nothing on the mask", 1 << 20, QueryTriggerInteraction::Collide, 100, nullptr, 0},
        {"endless ray", 1 << 0, QueryTriggerInteraction::Collide, Mathf::Infinity, "Far", 9.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(got, c.expect != nullptr);
        // The overload without a hit result must agree with the one that fills it in.
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.mask, c.triggers), got);
        // After a miss there is no collider to read, and a null name cannot be compared; a
        // mismatch between the two has already been reported above.
        if (!got || !c.expect) continue;
        EXPECT_EQ(hit.collider->sceneObject().name, c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
        // The normal points back against the ray, out of the near face.
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    }
}

TEST_F(RaycastTest, GlobalTriggerSettingAndDefaultLayers) {
    RaycastHit hit;
    // With the global setting off, the default trigger mode passes through Zone at 2.5 and reaches
    // Wall.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "Wall");
    // Zone would be the nearest hit again from here on, so the next Wall result can come only from
    // Zone's changed layer.
    Physics::SetQueriesHitTriggers(true);
    // The ignore-raycast layer is left out by default.
    world.Find("Zone")->layer = Physics::kIgnoreRaycastLayer;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "Wall");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "a zero direction hits nothing";
    // A negative length is a plain miss, neither an error nor an endless ray.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, -1.0f));
}

TEST_F(RaycastTest, SeesTransformsMovedSinceTheLastStepAndChildColliders) {
    // Wall's centre at 1.5 less half its width gives a face at 1.0. The query has to pick up the
    // new position by itself.
    world.Find("Wall")->transform().SetPosition({1.5f, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    // A collider on a child of a body is found, and the hit names the body's transform.
    auto* body = Make("Body");
    body->transform().SetPosition({0, 0, -3});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* child = SceneObject::Create("Part", &body->transform());
    child->transform().SetLocalPosition({0, 0, 0});
    child->AddComponent<SphereCollider>();
    // A second collider on the same body, shifted 2 along x so that the ray along -z passes it by.
    // The hit must therefore name the collider that was struck, not just any collider of the body.
    SceneObject::Create("Other", &body->transform())->AddComponent<SphereCollider>()->SetCenter({2, 0, 0});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "Part");
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), &body->transform());
    // The body is 3 away and the sphere's default radius is 0.5: 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST_F(PhysicsTest, BoundsAndClosestPointFollowScaleAndRotation) {
    auto* box = Box("Box", {1, 2, 3}, {2, 4, 6});
    box->transform().SetLocalScale({2, 1, 1});
    box->SetCenter({0.5f, 0, 0});
    Bounds b = box->bounds();
    // The local centre offset is scaled too: 1 + 0.5 * 2 = 2. Half the width is 2 * 2 / 2 = 2, so
    // the box spans 0 to 4 on x.
    EXPECT_NEAR(b.center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    EXPECT_EQ(box->ClosestPoint({2, 2, 3}), (Vector3{2, 2, 3}));  // inside
    Vector3 p = box->ClosestPoint({10, 2, 3});
    // The point outside is clamped to the face at x = 4.
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    box->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    b = box->bounds();
    // A quarter turn about y swaps the x and z extents: half the depth, 6 / 2 = 3, now lies along
    // x and half the width, 2, along z.
    EXPECT_NEAR(b.extents.x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-4f);

    auto* cap = Make("Cap")->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    cap->SetHeight(3);
    // The height includes the round ends, so half of 3 is the full reach along y whatever the
    // radius adds.
    EXPECT_NEAR(cap->bounds().extents.y, 1.5f, 1e-5f);
    Vector3 q = cap->ClosestPoint({0, 5, 0});
    EXPECT_NEAR(q.y, 1.5f, 1e-5f);
    auto* ball = Make("Ball")->AddComponent<SphereCollider>();
    ball->transform().SetLocalScale({1, 3, 1});
    // 0.5 * 3 = 1.5 on x as well, although x itself is not scaled.
    EXPECT_NEAR(ball->bounds().extents.x, 1.5f, 1e-5f);  // radius grows with the largest axis
}

TEST_F(PhysicsTest, BadSizesAreClearErrors) {
    auto* box = Box("Step 3", {0, 0, 0}, {1, 1, 1});
    // Caught by hand instead of with EXPECT_THROW because the message matters: it must name the
    // collider type, the object and the field.
    try {
        box->SetSize({-1, 1, 1});
        FAIL() << "negative size accepted";
    } catch (const std::invalid_argument& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("BoxCollider"), std::string::npos) << m;
        EXPECT_NE(m.find("Step 3"), std::string::npos) << m;
        EXPECT_NE(m.find("size"), std::string::npos) << m;
    }
    EXPECT_EQ(box->size(), Vector3::one());  // unchanged
    auto* sphere = Make("Ball")->AddComponent<SphereCollider>();
    EXPECT_THROW(sphere->SetRadius(-0.1f), std::invalid_argument);
    // NaN compares false with everything, so a check for "less than zero" alone would let it pass.
    EXPECT_THROW(sphere->SetRadius(std::nanf("")), std::invalid_argument);
    auto* cap = Make("Pill")->AddComponent<CapsuleCollider>();
    EXPECT_THROW(cap->SetHeight(-2), std::invalid_argument);
    EXPECT_THROW(cap->SetDirection(3), std::invalid_argument);
    auto* rb = Body(box);
    // Zero mass is refused like a negative one.
    EXPECT_THROW(rb->SetMass(0), std::invalid_argument);
    EXPECT_THROW(rb->SetMass(-1), std::invalid_argument);
    EXPECT_THROW(rb->SetDrag(-1), std::invalid_argument);
    EXPECT_THROW(box->SetCenter({std::nanf(""), 0, 0}), std::invalid_argument);
}

// A size that arrives from content bypasses the setters: enabling reports it and adds nothing.
class Loader final : public FieldVisitor {
public:
    void Value(const char* name, Vector3& v) override {
        // Writes through the reference the visitor is handed, so no setter gets to check the
        // negative y.
        if (std::string(name) == "size") v = {1, -2, 1};
    }
    // Fields of every other kind are visited but left alone, which keeps the size the single bad
    // value.
    void Value(const char*, bool&) override {}
    void Value(const char*, int32_t&) override {}
    void Value(const char*, float&) override {}
    void Value(const char*, std::string&) override {}
    void Value(const char*, Vector2&) override {}
    void Value(const char*, Vector4&) override {}
    void Value(const char*, Quaternion&) override {}
    void Value(const char*, Color&) override {}
    void Value(const char*, Rect&) override {}
    void Value(const char*, LayerMask&) override {}
    void Value(const char*, AnimationCurve&) override {}
    void Enum(const char*, int64_t&, const EnumInfo&) override {}
    void Reference(const char*, RefBase&, const RefTarget&) override {}
    void List(const char*, ListAccess&) override {}
    void Record(const char*, RecordAccess&) override {}
};

TEST_F(PhysicsTest, NegativeSizeFromContentIsReportedOnEnable) {
    auto* o = Make("Broken Step");
    // Inactive while the component is added, so the collider is first enabled by SetActive(true)
    // below, when the bad size is already in place.
    o->SetActive(false);
    auto* box = o->AddComponent<BoxCollider>();
    Loader loader;
    box->Reflect(loader);
    o->SetActive(true);
    EXPECT_TRUE(log.Contains("Broken Step")) << "no error line";
    EXPECT_TRUE(log.Contains("size"));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}));  // nothing was added
    // Stepping the simulation must also cope with the collider that was left out.
    Steps(2);
}

TEST_F(PhysicsTest, LayerOutsideTheRangeIsAnError) {
    auto* o = Make("Odd");
    // Layers are picked by bits of a 32-bit mask, so 40 has no bit. It is set before the collider
    // is added, since adding is what must log it.
    o->layer = 40;
    o->AddComponent<BoxCollider>();
    EXPECT_TRUE(log.Contains("layer 40"));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}));
}

}  // namespace
}  // namespace test
