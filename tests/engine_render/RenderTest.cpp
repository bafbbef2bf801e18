/*
 * Tests cameras, materials and meshes on the data they compute, without drawing anything. The
 * camera tests use screen sizes and angles that give round numbers; screen points have their
 * origin at the bottom left and carry the distance from the camera in z. The material tests follow
 * which renderer holds the shared asset and which its own copy. The mesh tests compare winding,
 * normals and bounds with each other and with values worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

class RenderTest : public test::WorldTest {
protected:
    // The types are registered before a test body adds its first camera or renderer.
    RenderTest() { RegisterRenderTypes(); }
    // The default tag is the one Camera::main() looks for; pass another to make a camera it must
    // pass over.
    Camera* MakeCamera(const char* tag = "MainCamera") {
        SceneObject* o = Make("cam");
        o->SetTag(tag);
        return o->AddComponent<Camera>();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(RenderTest, WorldToScreenForKnownPerspectiveCamera) {
    Camera* cam = MakeCamera();
    cam->fieldOfView = 90;
    // At distance 10 a 90 degree view is 20 units tall: half the screen height is 10 units.
    struct Case {
        Vector3 world, screen;
    };
    // In the last row the distance is 20, so the view is 40 units tall and 600 px / 40 gives 15 px
    // per unit: 5 units right and 5 down become +75 and -75 from the centre at (400, 300).
    const Case cases[] = {
        {{0, 0, 10}, {400, 300, 10}},
        {{0, 10, 10}, {400, 600, 10}},
        {{-10, 0, 10}, {400 - 300, 300, 10}},  // aspect 800/600: 10 units = 300 px horizontally
        {{5, -5, 20}, {400 + 75, 300 - 75, 20}},
    };
    // Each pair is checked both ways. The way back works because the screen point keeps the depth
    // in z; x and y alone would only fix a ray.
    for (auto& c : cases) {
        ExpectNear(cam->WorldToScreenPoint(c.world, 800, 600), c.screen);
        ExpectNear(cam->ScreenToWorldPoint(c.screen, 800, 600), c.world);
    }
    // Moving and turning the camera moves the picture with it.
    cam->transform().SetPosition({0, 0, 10});
    cam->transform().SetEulerAngles({0, 90, 0});  // now looks along +x
    // From (0, 0, 10) looking along +x, this point lies 10 units straight ahead, hence the screen
    // centre at depth 10.
    ExpectNear(cam->WorldToScreenPoint({10, 0, 10}, 800, 600), {400, 300, 10});
}

TEST_F(RenderTest, OrthographicAndRays) {
    Camera* cam = MakeCamera();
    cam->orthographic = true;
    // This is half the height of the view, so 10 units fill 500 px at 50 px per unit. The point 10
    // units to the right lands at 500 + 500 = 1000, whatever its depth.
    cam->orthographicSize = 5;
    ExpectNear(cam->WorldToScreenPoint({0, 5, 3}, 1000, 500), {500, 500, 3});
    ExpectNear(cam->WorldToScreenPoint({10, 0, 3}, 1000, 500), {1000, 250, 3});
    Ray r = cam->ScreenPointToRay({1000, 250, 0}, 1000, 500);
    ExpectNear(r.direction, {0, 0, 1});
    // Orthographic rays are parallel, so the pixel shifts the origin and not the direction. The
    // ray starts on the near plane, not at the camera.
    ExpectNear(r.origin, {10, 0, cam->nearClipPlane});

    cam->orthographic = false;
    cam->fieldOfView = 90;
    Ray p = cam->ScreenPointToRay({500, 500, 0}, 1000, 500);  // top centre: 45 degrees up
    ExpectNear(p.direction, Vector3{0, 1, 1}.normalized());
}

TEST_F(RenderTest, MainCameraIsFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Made first, so that a search ignoring the tag would return this one.
    MakeCamera("Untagged");
    Camera* a = MakeCamera();
    Camera* b = MakeCamera();
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    a->SetEnabled(true);
    // An inactive object takes its camera out of the search just as a disabled component does.
    b->sceneObject().SetActive(false);
    EXPECT_EQ(Camera::main(), a);
    world.DestroyImmediate(&a->sceneObject());
    // The second camera still exists, but its object is inactive, so none is left to return.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, RendererMaterialIsCopiedOnFirstAskOnly) {
    Material shared("Lit");
    shared.name = "Castle";
    shared.SetFloat("_FillAmount", 1);
    shared.SetColor("_BaseColor", Color::red());
    auto* r1 = Make("a")->AddComponent<MeshRenderer>();
    auto* r2 = Make("b")->AddComponent<MeshRenderer>();
    r1->SetSharedMaterial(&shared);
    r2->SetSharedMaterial(&shared);

    // The first call replaces the renderer's slot with a copy, so sharedMaterial() returns that
    // copy from then on. The other renderer still points at the asset.
    Material* own = r1->material();
    ASSERT_NE(own, &shared);
    EXPECT_EQ(own, r1->material());  // asked again: the same copy
    EXPECT_EQ(own->name, "Castle (Instance)");
    EXPECT_EQ(own->original(), &shared);
    EXPECT_EQ(own->shader, "Lit");
    EXPECT_FLOAT_EQ(own->GetFloat("_FillAmount"), 1);

    uint64_t v = own->version();
    own->SetFloat("_FillAmount", 0.25f);
    EXPECT_GT(own->version(), v);
    EXPECT_FLOAT_EQ(shared.GetFloat("_FillAmount"), 1);  // the asset and the other renderer keep theirs
    EXPECT_EQ(r2->sharedMaterial(), &shared);
    EXPECT_EQ(r1->sharedMaterial(), own);

    // Two slots: each becomes the renderer's own; an empty list gives no material.
    Material second;
    r2->SetSharedMaterials({&shared, &second});
    // Asking for the list copies every slot, not just the first.
    auto mats = r2->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_NE(mats[0], &shared);
    EXPECT_NE(mats[1], &second);
    EXPECT_TRUE(r2->HasOwnCopy(1));
    // Two slots have indices 0 and 1. An index past the end throws, whereas material() on a
    // renderer without slots returns null.
    EXPECT_THROW(r2->MaterialAt(2), std::out_of_range);
    EXPECT_EQ(Make("c")->AddComponent<MeshRenderer>()->material(), nullptr);
}

TEST_F(RenderTest, MaterialPropertiesAndCopy) {
    Material m;
    EXPECT_FALSE(m.HasProperty("_PlayerAmount"));
    // A property that was not set reads as 0, so HasProperty is needed to tell it from a stored 0.
    EXPECT_FLOAT_EQ(m.GetFloat("_PlayerAmount"), 0);
    uint64_t v = m.version();
    m.SetFloat("_PlayerAmount", 0.5f);
    m.SetFloat("_PlayerAmount", 0.5f);  // unchanged value: no new version
    EXPECT_EQ(m.version(), v + 1);
    m.SetColor(Color::green());  // main colour goes to _BaseColor
    EXPECT_EQ(m.GetColor("_BaseColor"), Color::green());
    Material legacy;
    legacy.SetColor("_Color", Color::blue());
    // With _Color present and _BaseColor not, the main colour goes to _Color and no second
    // property is added.
    legacy.SetColor(Color::red());
    EXPECT_EQ(legacy.GetColor("_Color"), Color::red());
    EXPECT_FALSE(legacy.HasProperty("_BaseColor"));

    Material copy;
    copy.name = "keep";
    copy.CopyFrom(m);
    // CopyFrom takes over the properties but leaves the target's name alone.
    EXPECT_EQ(copy.name, "keep");
    EXPECT_FLOAT_EQ(copy.GetFloat("_PlayerAmount"), 0.5f);
    EXPECT_EQ(copy.color(), Color::green());
}

TEST_F(RenderTest, PrimitivesHaveSaneDataAndFaceOutwards) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    };
    // Capsule and cylinder are 2 units tall, while plane and quad are flat, so their bounds have a
    // zero side along y and z respectively.
    const Case cases[] = {{PrimitiveType::Cube, {1, 1, 1}},    {PrimitiveType::Sphere, {1, 1, 1}},
                          {PrimitiveType::Capsule, {1, 2, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
                          {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}}};
    for (auto& c : cases) {
        Mesh* m = Mesh::GetPrimitive(c.type);
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE(m->name);
        // Comparing pointers shows that both lookups give the same mesh object, not an equal copy.
        EXPECT_EQ(m, Mesh::FindBuiltin(m->name));  // shared
        ASSERT_EQ(m->triangles().size() % 3, 0u);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uv.size(), m->vertices.size());
        ExpectNear(m->bounds().size(), c.size, 1e-4f);
        ExpectNear(m->bounds().center, {0, 0, 0}, 1e-4f);
        // Every non-degenerate triangle's winding agrees with its vertex normals.
        const auto& t = m->triangles();
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = m->vertices[t[i]], b = m->vertices[t[i + 1]], cc = m->vertices[t[i + 2]];
            // The cross product of two edges points to the side given by the winding order. Only
            // its sign against the normals counts, so neither vector needs unit length.
            Vector3 n = Vector3::Cross(b - a, cc - a);
            // A triangle without area has no direction, and its dot product of about 0 would fail
            // the check below.
            if (n.magnitude() < 1e-6f) continue;
            Vector3 vn = m->normals[t[i]] + m->normals[t[i + 1]] + m->normals[t[i + 2]];
            ASSERT_GT(Vector3::Dot(n, vn), 0) << "triangle " << i / 3;
        }
    }
    EXPECT_EQ(Mesh::GetPrimitive(PrimitiveType::None), nullptr);
    EXPECT_EQ(Mesh::FindBuiltin("Teapot"), nullptr);
}

TEST_F(RenderTest, NormalsBoundsAndBadTriangles) {
    Mesh m;
    m.name = "tri";
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 3, 4}};
    m.SetTriangles({0, 1, 2});
    m.RecalculateNormals();
    // The edges are (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1).
    ExpectNear(m.normals[0], {0, 0, -1});
    // No triangle adds to this vertex, so its sum has zero length; it must stay zero and not
    // become NaN through a division.
    ExpectNear(m.normals[3], {0, 0, 0});  // unused vertex
    m.RecalculateBounds();
    ExpectNear(m.bounds().min(), {0, 0, 0});
    // Bounds cover all vertices, including the fourth, which no triangle uses.
    ExpectNear(m.bounds().max(), {2, 3, 4});
    EXPECT_THROW(m.SetTriangles({0, 1}), std::invalid_argument);
    // Four vertices allow indices 0 to 3, so 9 is refused. The list is checked before it replaces
    // the old one.
    EXPECT_THROW(m.SetTriangles({0, 1, 9}), std::invalid_argument);
    EXPECT_EQ(m.triangles(), (std::vector<int32_t>{0, 1, 2}));  // the old list stays

    // A renderer's bounds follow its transform.
    SceneObject* o = Make("box");
    o->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
    auto* r = o->AddComponent<MeshRenderer>();
    o->transform().SetPosition({5, 0, 0});
    o->transform().SetLocalScale({2, 1, 1});
    o->transform().SetEulerAngles({0, 90, 0});
    ExpectNear(r->bounds().center, {5, 0, 0});
    // Scaled to 2 by 1 by 1, the cube has extents (1, 0.5, 0.5). The quarter turn about y brings
    // the long side from x to z.
    ExpectNear(r->bounds().extents, {0.5f, 0.5f, 1});
}

}  // namespace
