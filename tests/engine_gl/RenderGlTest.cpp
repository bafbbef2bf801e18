// Boots small scenes in an offscreen window and checks the pictures the way a player would.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/platform/sdl/InputMapping.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/InstanceRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/QualityGovernor.h"
#include "engine/render/gl/ShaderLibrary.h"
#include "engine/render/RenderTypes.h"
#include "engine/content/Content.h"
#include "engine/render/gl/SceneRenderer.h"
#include "engine/render/gl/WindowedGame.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

// The size of the window, of each picture read back and of the UI's layout. Keeping the three
// equal lets tests use one set of coordinates.
constexpr int kW = 320, kH = 180;

// Submits one cube per given offset, optionally flagged to show through occluders.
class Parts : public InstanceRenderer {
public:
    std::vector<Vector3> offsets;
    uint32_t flags = 0;
    Color tint = Color::white();
    // Counts how often the renderer asks for parts, so a test can tell that one picture asks once.
    int calls = 0;
    // Adds to whatever out already holds instead of replacing it. The model matrix uses only the
    // object's position, so its rotation and scale have no effect on the parts: an object at (2.5,
    // 0.5, 0) with offset (0, 1, 0) gives a unit cube centred at (2.5, 1.5, 0).
    void SubmitInstances(std::vector<RenderInstance>& out) override {
        ++calls;
        for (Vector3 o : offsets) {
            RenderInstance& r = out.emplace_back();
            r.mesh = Mesh::GetPrimitive(PrimitiveType::Cube);
            r.model = Matrix4x4::TRS(transform().position() + o, Quaternion::identity(), Vector3::one());
            r.tint = tint;
            r.flags = flags;
        }
    }
};

// Channels run from 0 to 1, as colours do in materials, so tests can compare the two directly;
// alpha is dropped.
struct Rgb {
    float r, g, b;
};

// One offscreen window and renderer for the whole suite; each test brings its own World.
class RenderGl : public ::testing::Test {
protected:
    // Opening a window and a renderer is done once for the suite. What a test changes on either
    // one therefore stays for the tests after it and has to be put back.
    static void SetUpTestSuite() {
        // The last argument, 0, keeps a driver already chosen in the environment, so the suite can
        // also be run in a visible window.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = new sdl::Window();
        sdl::WindowConfig c;
        c.width = kW;
        c.height = kH;
        // A failed assertion leaves this function at once, with renderer_ still null; the check in
        // SetUp then fails the test before it draws through a null pointer.
        ASSERT_TRUE(window_->Open(c)) << "no offscreen OpenGL 3.3 context (Mesa EGL missing?)";
        renderer_ = new gl::SceneRenderer();
        ASSERT_TRUE(renderer_->Init());
    }
    static void TearDownTestSuite() {
        // The renderer goes first, while the window it draws into still exists. Deleting null is
        // harmless, which covers a suite whose setup stopped half-way.
        delete renderer_;
        delete window_;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(renderer_, nullptr);
        // The layout is given the window's size, so screen points in the UI and pixels read back
        // agree.
        world.GetSystem<EventSystem>().SetResolution(kW, kH);
        SceneObject* camObj = world.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        // Nine up, nine back and tilted 45 degrees down: the view axis passes through the world's
        // origin, so things near (0, 0, 0) appear around the middle of the picture.
        camObj->transform().SetPosition({0, 9, -9});
        camObj->transform().SetEulerAngles({45, 0, 0});
        cam = camObj->AddComponent<Camera>();
        cam->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    }

    // The fixture owns the material and callers get a plain pointer. Holding each one by
    // unique_ptr keeps that pointer good when the vector grows.
    Material* NewMaterial(Color base, const char* shader = "Standard") {
        materials.push_back(std::make_unique<Material>(shader));
        materials.back()->SetColor("_BaseColor", base);
        return materials.back().get();
    }
    // A material whose shader is described here, as content would describe it.
    Material* Described(Color base, const char* shader, const Shader& description) {
        // The description is stored with this test's own world, so another test can use the same
        // shader name for something else.
        gl::ShaderLibrary::Get(world).Register(shader, description);
        return NewMaterial(base, shader);
    }
    // pos is the centre of the shape: a cube at height 2 with a height of 4 reaches from 0 to 4.
    // The sample points in the tests are worked out from this.
    SceneObject* Box(const char* name, Vector3 pos, Vector3 scale, Material* m,
                     PrimitiveType shape = PrimitiveType::Cube) {
        SceneObject* o = world.CreateObject(name);
        o->transform().SetPosition(pos);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->primitive = shape;
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return o;
    }

    // Draws the world as it stands and does not advance it, so time-based effects need RunFrames
    // first. It overwrites pixels; a test that compares two pictures has to copy the first.
    void Draw() {
        renderer_->Render(world, kW, kH);
        renderer_->ReadPixels(kW, kH, pixels);
    }
    // The colour at a screen pixel (origin bottom left, as the camera reports it).
    Rgb At(float x, float y) const {
        // Points outside the picture read the nearest edge pixel instead of running past the
        // buffer. A badly chosen sample point thus gives a wrong colour, not a crash.
        int px = std::clamp(static_cast<int>(x), 0, kW - 1), py = std::clamp(static_cast<int>(y), 0, kH - 1);
        // Rows are stored from the top while y counts from the bottom, with four bytes a pixel.
        // At(5, 175) reads row 179 - 175 = 4, so its index is (4 * 320 + 5) * 4 = 5140.
        size_t i = (static_cast<size_t>(kH - 1 - py) * kW + px) * 4;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f};
    }
    // Gives the colour seen in the direction of p, which is that of whatever stands in front when
    // p is hidden. It uses the camera as it is now, so it must be called before the camera moves
    // on from the picture in pixels.
    Rgb AtWorld(Vector3 p) const {
        Vector3 s = cam->WorldToScreenPoint(p, kW, kH);
        return At(s.x, s.y);
    }

    static sdl::Window* window_;
    static gl::SceneRenderer* renderer_;
    // Declared before world, so it is listening while the world is built and is still there when
    // the world is torn down.
    LogCapture log;
    test::OwnedWorld world;
    Camera* cam = nullptr;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<uint8_t> pixels;
};

sdl::Window* RenderGl::window_ = nullptr;
gl::SceneRenderer* RenderGl::renderer_ = nullptr;

TEST_F(RenderGl, TeamColoursAndMovingWaterAppear) {
    Shader ripples;
    ripples.ripple = true;
    ripples.castsShadows = false;
    Box("Lake", {0, 0, 0}, {3, 1, 3}, Described({0.15f, 0.45f, 0.85f, 1}, "Ripples", ripples), PrimitiveType::Plane);
    Box("Enemy", {-3, 0.5f, 0}, {1.5f, 1, 1.5f}, NewMaterial({0.9f, 0.15f, 0.1f, 1}));
    Box("Player", {3, 0.5f, 0}, {1.5f, 1, 1.5f}, NewMaterial({0.1f, 0.3f, 0.95f, 1}));
    world.RunFrames(1);
    Draw();

    // The boxes are one unit high and stand on the lake, so y = 1 is their top face. The water
    // sample at z = -4 lies well in front of both.
    Rgb enemy = AtWorld({-3, 1.0f, 0}), player = AtWorld({3, 1.0f, 0}), water = AtWorld({0, 0, -4});
    EXPECT_GT(enemy.r, enemy.g + 0.2f);
    EXPECT_GT(enemy.r, enemy.b + 0.2f);
    EXPECT_GT(player.b, player.r + 0.2f);
    EXPECT_GT(water.b, water.r + 0.15f);
    Rgb bg = At(5, kH - 5);
    EXPECT_NEAR(bg.r, 0.1f, 0.02f);  // the camera's background colour where nothing is drawn

    // Half a second later the water has moved and the boxes have not.
    std::vector<uint8_t> before = pixels;
    world.RunFrames(30);
    Draw();
    Vector3 c = cam->WorldToScreenPoint({0, 0, -4}, kW, kH);
    long changed = 0;
    for (int y = -8; y <= 8; ++y)
        for (int x = -8; x <= 8; ++x) {
            // The same upside-down row rule as in At, but with raw bytes. There is no clamping
            // here, so the sampled square must lie wholly inside the picture.
            size_t i = (static_cast<size_t>(kH - 1 - (static_cast<int>(c.y) + y)) * kW + static_cast<int>(c.x) + x) * 4;
            changed += std::abs(static_cast<int>(pixels[i + 2]) - static_cast<int>(before[i + 2]));
        }
    // The square is 17 by 17, or 289 pixels. The blue channel must differ by more than 2 steps of
    // 255 on average, 578 in all, which a little rounding noise does not reach.
    EXPECT_GT(changed, 17 * 17 * 2);
    Rgb enemyLater = AtWorld({-3, 1.0f, 0});
    EXPECT_NEAR(enemyLater.r, enemy.r, 0.01f);
}

TEST_F(RenderGl, SubmittedPartsDrawAndSilhouettesShowThroughWalls) {
    // A grey wall between the camera and two red figures made of submitted cubes; only the
    // right one asks for a silhouette.
    Box("Wall", {0, 2, -3}, {10, 6, 0.3f}, NewMaterial({0.5f, 0.5f, 0.5f, 1}));
    // The wall reaches up to y = 5. The line from the camera at (0, 9, -9) to a figure's middle at
    // (2.5, 1, 0) crosses z = -3 at about y = 3.7, so the wall hides both figures at the points
    // sampled below.
    Material* red = NewMaterial({0.9f, 0.1f, 0.1f, 1});
    auto figure = [&](const char* name, float x, uint32_t flags) {
        SceneObject* o = world.CreateObject(name);
        o->transform().SetPosition({x, 0.5f, 0});
        auto* p = o->AddComponent<Parts>();
        p->SetSharedMaterial(red);
        p->offsets = {{0, 0, 0}, {0, 1, 0}};
        p->flags = flags;
        return p;
    };
    Parts* plain = figure("Plain", -2.5f, 0);
    Parts* seen = figure("Seen", 2.5f, kInstanceSilhouette);
    SceneObject* open = world.CreateObject("Open");  // in the open: drawn as a mesh would be
    // Nearer to the camera than the wall, so nothing covers it. Its front face is at z = -6 - 0.5
    // = -6.5, where the tint is sampled.
    open->transform().SetPosition({0, 0.5f, -6});
    auto* openParts = open->AddComponent<Parts>();
    openParts->SetSharedMaterial(red);
    openParts->offsets = {{0, 0, 0}};
    // Red becomes 0.2 * 0.9 = 0.18 before lighting; without the tint it would be 0.9.
    openParts->tint = {0.2f, 1, 1, 1};  // tinted to a dark red
    world.RunFrames(1);
    Draw();
    // One Draw asks each component once, although a part may be needed for more than one thing,
    // such as its picture and its silhouette.
    EXPECT_EQ(plain->calls, 1);
    EXPECT_EQ(seen->calls, 1);

    Rgb wallOverPlain = AtWorld({-2.5f, 1.0f, 0}), wallOverSeen = AtWorld({2.5f, 1.0f, 0});
    // Grey has equal red and blue, while the figures are strongly red. Comparing the two channels
    // tells wall from figure whatever the brightness.
    EXPECT_NEAR(wallOverPlain.r, wallOverPlain.b, 0.05f) << "a plain part stays hidden behind the wall";
    EXPECT_GT(wallOverSeen.r, wallOverSeen.b + 0.15f) << "the silhouette shows the hidden part's colour";
    Rgb tinted = AtWorld({0, 0.5f, -6.5f});
    EXPECT_GT(tinted.r, tinted.g + 0.05f);
    EXPECT_LT(tinted.r, 0.5f) << "the tint multiplies the material's colour";
}

// The renderer knows features, not names: any property the shader's description names drives them.
TEST_F(RenderGl, FillLevelShrinksFromTheTop) {
    Shader meter;
    meter.fillProperty = "_Level";
    Material* castle = Described({0.2f, 0.85f, 0.25f, 1}, "Meter", meter);
    castle->SetFloat("_Level", 1.0f);
    SceneObject* tower = Box("Castle", {0, 2, 0}, {2, 4, 2}, castle);
    world.RunFrames(1);
    Draw();
    // The tower is 4 high and its front face is at z = -1. The samples sit at 3.5 / 4 = 0.875 and
    // 0.5 / 4 = 0.125 of its height, either side of the level 0.3 set later.
    Vector3 top{0, 3.5f, -1.0f}, bottom{0, 0.5f, -1.0f};
    Rgb fullTop = AtWorld(top), fullBottom = AtWorld(bottom);
    EXPECT_GT(fullTop.g, fullTop.r + 0.25f);
    EXPECT_GT(fullBottom.g, fullBottom.r + 0.25f);

    // No frame is run in between: a changed property has to show in the very next picture. At 0.3
    // the fill ends at 1.2 units, below the top sample and above the bottom one.
    castle->SetFloat("_Level", 0.3f);
    Draw();
    Rgb lostTop = AtWorld(top), keptBottom = AtWorld(bottom);
    EXPECT_LT(std::fabs(lostTop.g - lostTop.r), 0.1f) << "the lost part is grey";
    EXPECT_LT(lostTop.g, fullTop.g - 0.2f);
    EXPECT_NEAR(keptBottom.g, fullBottom.g, 0.02f);

    // A property the description does not name changes nothing.
    Material* plain = NewMaterial({0.2f, 0.85f, 0.25f, 1});
    plain->SetFloat("_Level", 0.3f);
    tower->GetComponent<MeshRenderer>()->SetSharedMaterial(plain);
    Draw();
    EXPECT_NEAR(AtWorld(top).g, fullTop.g, 0.02f);
}

TEST_F(RenderGl, TwoColourBalanceShowsBothShares) {
    Shader balance;
    balance.lowAmountProperty = "_Ours";
    balance.highAmountProperty = "_Theirs";
    balance.lowColorProperty = "_OurColor";
    balance.highColorProperty = "_TheirColor";
    Material* pole = Described({0.9f, 0.9f, 0.9f, 1}, "Balance", balance);
    pole->SetFloat("_Ours", 0.3f);
    pole->SetFloat("_Theirs", 0.7f);
    pole->SetColor("_OurColor", {0.1f, 0.3f, 1, 1});
    pole->SetColor("_TheirColor", {1, 0.2f, 0.1f, 1});
    Box("Pole", {0, 2, 0}, {1.5f, 4, 1.5f}, pole);
    world.RunFrames(1);
    Draw();
    // Heights 0.4, 2.0 and 3.6 on a pole of 4 are 0.1, 0.5 and 0.9 of it. The low colour must hold
    // below 0.3 and the high one above 0.7. The middle lies between the two and shows the
    // near-white base, whose red and blue are equal.
    Rgb low = AtWorld({0, 0.4f, -0.75f}), mid = AtWorld({0, 2.0f, -0.75f}), high = AtWorld({0, 3.6f, -0.75f});
    EXPECT_GT(low.b, low.r + 0.2f);
    EXPECT_GT(high.r, high.b + 0.2f);
    EXPECT_LT(std::fabs(mid.r - mid.b), 0.1f);
}

TEST_F(RenderGl, DimmingUnlitAndGradientFeaturesFollowTheirDescriptions) {
    Shader dim, unlit, gradient;
    dim.dimProperty = "_Bright";
    unlit.lit = false;
    gradient.gradientTopProperty = "_Up";
    gradient.gradientBottomProperty = "_Down";
    Material* sky = Described({1, 1, 1, 1}, "Sky", gradient);
    sky->SetColor("_Up", {0.9f, 0.1f, 0.1f, 1});
    sky->SetColor("_Down", {0.1f, 0.1f, 0.9f, 1});
    // A unit box fifty units down could not fill the view as a shape. The gradient has to cover
    // the screen wherever its object stands and however small it is.
    Box("Sky", {0, -50, 0}, {1, 1, 1}, sky);
    SceneObject* lamp = Box("Lamp", {-2.5f, 0.5f, 0}, {1.5f, 1, 1.5f}, NewMaterial({0.2f, 0.8f, 0.2f, 1}));
    Material* selection = Described({1, 1, 1, 1}, "Selection", dim);
    selection->SetFloat("_Bright", 1.0f);
    // Two materials on one renderer: the second dims what the first has drawn. At _Bright = 1 the
    // lamp keeps its own colour, which is taken as the reference further down.
    lamp->GetComponent<MeshRenderer>()->SetSharedMaterials({NewMaterial({0.2f, 0.8f, 0.2f, 1}), selection});
    Box("Flat", {2.5f, 0.5f, 0}, {1.5f, 1, 1.5f}, Described({0.6f, 0.2f, 0.6f, 1}, "Flat", unlit));
    world.RunFrames(1);
    Draw();
    // Taken two pixels in from the upper and lower edges, where the gradient is closest to its end
    // colours.
    Rgb top = At(kW / 2, kH - 2), bottom = At(kW / 2, 2);
    EXPECT_GT(top.r, top.b + 0.3f) << "the gradient's top colour at the top of the screen";
    EXPECT_GT(bottom.b, bottom.r + 0.3f);
    Rgb flat = AtWorld({2.5f, 1.0f, 0});
    // Without lighting the material's numbers must arrive unchanged, so this can compare with the
    // colour itself instead of only ranking channels.
    EXPECT_NEAR(flat.r, 0.6f, 0.02f) << "unlit: the colour as it is";
    EXPECT_NEAR(flat.g, 0.2f, 0.02f);
    Rgb lit = AtWorld({-2.5f, 1.0f, 0});
    selection->SetFloat("_Bright", 0.0f);
    Draw();
    Rgb dimmed = AtWorld({-2.5f, 1.0f, 0});
    // With _Bright at 0, about a third of the light is left: a green of 0.60 before should read
    // 0.60 * 0.35 = 0.21.
    EXPECT_NEAR(dimmed.g, lit.g * 0.35f, 0.04f);
}

// The gradient is left out of the rows a sea covers from edge to edge; wherever the sea ends it
// must still fill the rest, whichever way the camera looks.
TEST_F(RenderGl, TheBackgroundFillsEverythingASeaLeavesOpen) {
    Shader gradient;
    gradient.gradientTopProperty = "_Up";
    gradient.gradientBottomProperty = "_Down";
    Material* sky = Described({1, 1, 1, 1}, "Sky", gradient);
    sky->SetColor("_Up", {0.9f, 0.1f, 0.1f, 1});
    sky->SetColor("_Down", {0.1f, 0.1f, 0.9f, 1});
    Box("Sky", {0, -50, 0}, {1, 1, 1}, sky);
    SceneObject* sea = Box("Sea", {0, 0, 5}, {3, 1, 3}, NewMaterial({0.1f, 0.8f, 0.1f, 1}), PrimitiveType::Plane);
    struct Look {
        const char* what;
        Vector3 euler;
        float seaScale;
        bool seaShows, skyShows;
    };
    // Each row places the sea's edge differently on the screen. The rolled camera matters because
    // the edge then crosses the rows at a slant, so a row may be covered only in part.
    const Look looks[] = {{"the sea's far edge near the top", {45, 0, 0}, 3, true, true},
                          {"rolled, the edge aslant", {45, 0, 25}, 3, true, true},
                          {"the edge across the middle", {20, 0, 0}, 3, true, true},
                          {"looking down at a sea that fills the view", {80, 0, 0}, 6, true, false},
                          {"looking up: sky only", {-30, 0, 0}, 3, false, true}};
    world.RunFrames(1);
    for (const Look& l : looks) {
        SCOPED_TRACE(l.what);
        cam->transform().SetEulerAngles(l.euler);
        // Only the two ground directions are scaled. At 6 the sea has to fill the whole view of a
        // camera tilted 80 degrees down.
        sea->transform().SetLocalScale({l.seaScale, 1, l.seaScale});
        Draw();
        int clear = 0, seaPixels = 0, skyPixels = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Rgb c = At(static_cast<float>(x), static_cast<float>(y));
                // The clear colour is tested first, and whatever is neither that nor clearly green
                // counts as sky. The gradient cannot be taken for the clear colour: half-way it is
                // (0.5, 0.1, 0.5), far from 0.1 in red and blue.
                if (std::fabs(c.r - 0.1f) < 0.02f && std::fabs(c.g - 0.1f) < 0.02f && std::fabs(c.b - 0.1f) < 0.02f) ++clear;
                else if (c.g > c.r + 0.2f && c.g > c.b + 0.2f) ++seaPixels;
                else ++skyPixels;
            }
        EXPECT_EQ(clear, 0) << "no pixel is left with the camera's clear colour";
        EXPECT_EQ(seaPixels > 0, l.seaShows);
        EXPECT_EQ(skyPixels > 0, l.skyShows);
    }
}

TEST_F(RenderGl, TheLightComponentSetsTheSunAndItsShadows) {
    Box("Ground", {0, -0.5f, 0}, {14, 1, 14}, NewMaterial({0.8f, 0.8f, 0.8f, 1}));
    Box("Pole", {0, 2, 0}, {0.6f, 4, 0.6f}, NewMaterial({0.8f, 0.3f, 0.3f, 1}));
    // The name is arbitrary on purpose: the renderer has to find the sun by its Light component.
    SceneObject* sun = world.CreateObject("Any name");
    sun->transform().SetEulerAngles({45, 90, 0});  // shining towards +x and down
    Light* light = sun->AddComponent<Light>();
    world.RunFrames(1);
    Draw();
    // At 45 degrees a pole of height 4 throws a shadow about 4 long, so a point 2 away lies inside
    // it on one side and in full light on the other.
    const Vector3 right{2, 0, 0}, left{-2, 0, 0};
    EXPECT_LT(AtWorld(right).r, AtWorld(left).r - 0.1f) << "the shadow falls the way the light shines";

    // Turning the object is enough; the next picture must pick up the new direction without a
    // frame being run.
    sun->transform().SetEulerAngles({45, -90, 0});  // now towards -x
    Draw();
    EXPECT_GT(AtWorld(right).r, AtWorld(left).r + 0.1f);

    light->shadows = false;
    Draw();
    EXPECT_NEAR(AtWorld(right).r, AtWorld(left).r, 0.03f) << "a light without shadows casts none";
    light->shadows = true;
    light->color = {1, 0.2f, 0.2f, 1};
    Draw();
    // The shadow now falls towards -x from a pole at the origin, so this point is sunlit and shows
    // the light's tint.
    Rgb tinted = AtWorld({3, 0, -3});
    EXPECT_GT(tinted.r, tinted.g + 0.1f) << "the light's colour tints the sunlit ground";
}

// Flat faces are lit per vertex and curved ones per pixel; both must give the sun's lighting:
// base * (sky * (0.75 + 0.25 * wrap) + sun * n.l) for a face turned up under the default sun
// (50 degrees high), with no shadow on it.
TEST_F(RenderGl, FlatAndCurvedSurfacesAreLitAlike) {
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    // Centre at 0 and thickness 0.2 put the top at y = 0.1, the same height as the quad built
    // next.
    Box("Slab", {-2, 0, 0}, {2, 0.2f, 2}, NewMaterial(grey));
    // The same flat top as a mesh whose corners disagree a little on the normal: lit per pixel.
    auto quad = std::make_unique<Mesh>();
    quad->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const Vector3 tilted = Vector3{0.02f, 1, 0}.normalized();
    // Three corners point straight up and one leans by 0.02. That is enough to make the normals
    // disagree, yet too little to shift the brightness beyond the tolerance below.
    quad->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, tilted};
    // The order makes both triangles face up: for the first, the edges 0 to 2 and 0 to 1 are (2,
    // 0, 2) and (2, 0, 0), whose cross product is (0, 4, 0).
    quad->SetTriangles({0, 2, 1, 0, 3, 2});
    quad->RecalculateBounds();
    SceneObject* curved = world.CreateObject("Curved");
    curved->transform().SetPosition({2, 0.1f, 0});
    // The component takes the mesh over; quad is null from here on and must not be used again.
    curved->AddComponent<MeshFilter>()->SetOwnedMesh(std::move(quad));
    curved->AddComponent<MeshRenderer>()->SetSharedMaterial(NewMaterial(grey));
    world.RunFrames(1);
    Draw();

    // For a face turned up, n.l is the sine of the sun's height: sin 50 degrees = 0.766, and wrap
    // = 0.766 / 2 + 0.5 = 0.883.
    const float up = std::sin(50.0f * Mathf::Deg2Rad), wrap = up * 0.5f + 0.5f;
    const Rgb sky{0.62f, 0.68f, 0.78f}, sun{0.78f, 0.74f, 0.66f};
    // For red this gives 0.5 * (0.62 * 0.971 + 0.78 * 0.766) = 0.60. Green and blue come to about
    // 0.61 and 0.63. A change to the default sun or sky colours has to be made here too.
    const Rgb want{0.5f * (sky.r * (0.75f + 0.25f * wrap) + sun.r * up), 0.5f * (sky.g * (0.75f + 0.25f * wrap) + sun.g * up),
                   0.5f * (sky.b * (0.75f + 0.25f * wrap) + sun.b * up)};
    for (Vector3 p : {Vector3{-2, 0.1f, 0}, Vector3{2, 0.1f, 0.3f}}) {
        SCOPED_TRACE(p.x < 0 ? "flat slab, lit per vertex" : "curved quad, lit per pixel");
        Rgb got = AtWorld(p);
        // 0.012 is about three steps of 255: room for rounding and for the leaning corner, but not
        // for a different lighting formula.
        EXPECT_NEAR(got.r, want.r, 0.012f);
        EXPECT_NEAR(got.g, want.g, 0.012f);
        EXPECT_NEAR(got.b, want.b, 0.012f);
    }
}

// Timing each pass waits for the drawing between them: what is drawn stays the same, and every
// pass of every frame timed is counted.
TEST_F(RenderGl, TimedPassesDrawTheSamePicture) {
    Box("Ground", {0, -0.5f, 0}, {14, 1, 14}, NewMaterial({0.8f, 0.8f, 0.8f, 1}));
    Box("Pole", {0, 2, 0}, {0.6f, 4, 0.6f}, NewMaterial({0.8f, 0.3f, 0.3f, 1}));
    world.RunFrames(1);
    Draw();
    Draw();
    // A copy, because the timed draws below overwrite pixels.
    const std::vector<uint8_t> plain = pixels;
    renderer_->SetPassTiming(true);
    for (int i = 0; i < 3; ++i) Draw();
    // Also a copy, and it has to be taken before timing is switched off, since that clears the
    // counts, as the last check shows.
    const gl::PassTimes times = renderer_->passTimes();
    renderer_->SetPassTiming(false);
    EXPECT_EQ(pixels, plain);
    EXPECT_EQ(times.frames, 3);
    // A pass with nothing to do may take no measurable time, so zero is allowed here. Only the
    // opaque pass, which draws the boxes, must show some.
    for (int p = 0; p < gl::PassTimes::kCount; ++p) EXPECT_GE(times.ms[p], 0.0) << gl::PassTimes::Name(p);
    EXPECT_GT(times.ms[gl::PassTimes::Opaque], 0.0);
    EXPECT_EQ(renderer_->passTimes().frames, 0) << "turning timing off starts the count afresh";
}

// A wide plane is drawn with the shadow lookup only in its cells that a caster's shadow can reach:
// a pole's shadow still falls on it, moving and once it keeps still, and it follows the pole.
TEST_F(RenderGl, ShadowsFallOnAWidePlaneWhereverTheCasterStands) {
    Box("Sea", {0, 0, 0}, {4, 1, 4}, NewMaterial({0.8f, 0.8f, 0.8f, 1}), PrimitiveType::Plane);
    SceneObject* pole = Box("Pole", {0, 2, 0}, {0.6f, 4, 0.6f}, NewMaterial({0.8f, 0.3f, 0.3f, 1}));
    SceneObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({45, 90, 0});  // towards +x and down
    sun->AddComponent<Light>();
    world.RunFrames(1);
    for (float z : {0.0f, -3.0f}) {
        pole->transform().SetPosition({0, 2, z});
        for (int frames : {1, 40}) {  // moving, then in the static map
            SCOPED_TRACE(std::to_string(frames) + " frames at z " + std::to_string(z));
            // The pole has just been moved on the first round, so one draw catches it as a moving
            // caster; forty more let it settle. Both ways of drawing its shadow must darken the
            // same spot.
            for (int i = 0; i < frames; ++i) Draw();
            EXPECT_LT(AtWorld({2, 0, z}).r, AtWorld({-2, 0, z}).r - 0.1f) << "the shadow falls on the plane";
            // The light shines along x, so the shadow is a narrow strip at the pole's own z. Six
            // units to the side both points are lit and must match.
            EXPECT_NEAR(AtWorld({2, 0, z + 6}).r, AtWorld({-2, 0, z + 6}).r, 0.03f) << "and only behind the pole";
        }
    }
}

// Casters that keep still go to a shadow map drawn once; the picture must not change when they
// do, and a caster that moves takes its shadow along.
TEST_F(RenderGl, StillCastersShadowLikeMovingOnesAndMovingOnesTakeTheirShadowAlong) {
    Box("Ground", {0, -0.5f, 0}, {14, 1, 14}, NewMaterial({0.8f, 0.8f, 0.8f, 1}));
    SceneObject* pole = Box("Pole", {0, 2, 0}, {0.6f, 4, 0.6f}, NewMaterial({0.8f, 0.3f, 0.3f, 1}));
    // A still tower taller than the pole keeps the light's box the same whatever the pole does.
    Box("Tower", {-6, 2.5f, 5}, {0.5f, 5, 0.5f}, NewMaterial({0.8f, 0.8f, 0.8f, 1}));
    // Pitch 45 and yaw 90 send the shadow along +x, so moving the pole along z later carries it to
    // a strip that does not overlap the old one.
    SceneObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({45, 90, 0});
    sun->AddComponent<Light>();
    world.RunFrames(1);
    // Adds redraws of the whole map to those of single tiles, since either can bring the still
    // pole in. It needs no capture because renderer_ is static.
    auto redraws = [] { return renderer_->staticShadowRedraws() + renderer_->staticShadowTileRedraws(); };
    const int before = redraws();
    for (int i = 0; i < 160; ++i) Draw();  // still for long enough to be taken into the static map
    EXPECT_GT(redraws(), before + 1) << "the map was drawn for the first frame and again with the still pole";
    std::vector<uint8_t> still = pixels;
    pole->transform().SetPosition({0, 2, 0.01f});  // a nudge: the pole moves, then stands where it was
    Draw();
    // The pole ends exactly where it stood, so a difference from the copy in still can only come
    // from the way its shadow is drawn.
    pole->transform().SetPosition({0, 2, 0});
    for (int i = 0; i < 12; ++i) Draw();
    int worst = 0;
    // Finds the largest difference of a single byte over the whole picture, so one wrong pixel is
    // enough to fail; an average would hide it.
    for (size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - still[i]));
    EXPECT_LE(worst, 2) << "a caster in the static map shadows exactly like a moving one";

    const Vector3 oldShadow{2, 0, 0}, newShadow{2, 0, -3.5f};
    Rgb darkBefore = AtWorld(oldShadow), litBefore = AtWorld(newShadow);
    // Has to hold before the move means anything: the old spot starts dark and the new one lit.
    ASSERT_LT(darkBefore.r, litBefore.r - 0.1f);
    // Counts whole redraws only, unlike the sum above, so that redrawing tiles stays allowed while
    // redrawing the entire map does not.
    const int wholeRedraws = renderer_->staticShadowRedraws();
    pole->transform().SetPosition({0, 2, -3.5f});
    Draw();  // at once, not after a delay
    EXPECT_EQ(renderer_->staticShadowRedraws(), wholeRedraws) << "only the tiles it left are redrawn";
    EXPECT_GT(AtWorld(oldShadow).r, darkBefore.r + 0.1f) << "the old shadow is gone";
    EXPECT_LT(AtWorld(newShadow).r, litBefore.r - 0.1f) << "the shadow came along";
}

TEST_F(RenderGl, ReducedRenderScaleKeepsTheSceneAndTheSharpUi) {
    Box("Player", {0, 0.5f, 0}, {3, 1, 3}, NewMaterial({0.1f, 0.3f, 0.95f, 1}));
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    SceneObject* panel = SceneObject::Create("Panel", &root->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition({41, 41});
    rt->SetSizeDelta({41, 41});
    panel->AddComponent<Image>()->color = {1, 1, 0, 1};
    world.RunFrames(1);
    Draw();
    Rgb full = AtWorld({0, 1.0f, 0});
    renderer_->SetRenderScale(0.5f);
    Draw();
    // Put back straight after the draw because the renderer is shared with later tests. The
    // picture to check is already in pixels.
    renderer_->SetRenderScale(1.0f);
    EXPECT_NEAR(AtWorld({0, 1.0f, 0}).b, full.b, 0.03f) << "the 3D view is scaled up onto the window";
    // The UI's edges stay on whole pixels: no blend between the panel and what is behind it.
    int blended = 0;
    // Walks one row from the background through the panel and out again, crossing both upright
    // edges. Were the UI drawn into the half-size picture and then enlarged, pixels at those edges
    // would be mixtures with a red between 0.1 and 1.
    for (int x = 10; x < 80; ++x) {
        Rgb p = At(static_cast<float>(x) + 0.5f, 41.5f);
        bool yellow = p.r > 0.95f && p.g > 0.95f && p.b < 0.05f;
        bool background = std::fabs(p.r - 0.1f) < 0.03f;
        if (!yellow && !background) ++blended;
    }
    EXPECT_EQ(blended, 0);
}

TEST(WindowSettings, StoredRenderScaleIsReadOrReportedAsUnusable) {
    // The process id keeps suites running side by side out of each other's folders; the next line
    // clears what an earlier run with the same id may have left.
    auto folder = std::filesystem::temp_directory_path() / ("brick-isles-scale-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        // Lives in an inner block so that the store is closed before its folder is deleted.
        PrefsStore prefs(folder.string());
        EXPECT_EQ(gl::StoredRenderScale(&prefs), 0) << "absent: automatic";
        EXPECT_EQ(gl::StoredRenderScale(nullptr), 0);
        struct Case {
            float stored;
            float read;
            bool reported;
        };
        // 0 stands for automatic and is a valid stored value, so it is read without a complaint.
        // Values too small, negative or too large also read as 0, but with a message.
        const Case cases[] = {{0.5f, 0.5f, false}, {1.0f, 1.0f, false}, {0.0f, 0.0f, false},
                              {0.1f, 0.0f, true},  {-1.0f, 0.0f, true}, {3.0f, 0.0f, true}};
        for (const Case& c : cases) {
            // A capture for each case, so a message from one row cannot satisfy the next.
            LogCapture log;
            prefs.SetFloat("RenderScale", c.stored);
            EXPECT_EQ(gl::StoredRenderScale(&prefs), c.read) << c.stored;
            EXPECT_EQ(log.Contains("RenderScale is not usable"), c.reported) << c.stored;
        }
        LogCapture log;
        prefs.SetString("RenderScale", "half");
        EXPECT_EQ(gl::StoredRenderScale(&prefs), 0);
        EXPECT_TRUE(log.Contains("RenderScale is not usable")) << "a value of the wrong type";
    }
    std::filesystem::remove_all(folder);
}

// Shader descriptions come from content: the shipped ones name the game's properties, a name
// without one draws plain, and a broken one is reported naming its file.
TEST(ShaderLibrary, DescriptionsComeFromContent) {
    RegisterRenderTypes();
    test::OwnedWorld world;
    LogCapture log;
    gl::ShaderLibrary& shaders = gl::ShaderLibrary::Get(world);
    // Null is an ordinary answer: it tells the caller to draw without special features.
    EXPECT_EQ(shaders.Find("Standard"), nullptr);
    EXPECT_EQ(shaders.Find(""), nullptr);
    // Loaded from the shipped content, so renaming a property there has to be matched here and in
    // whatever sets it on materials.
    const Shader* fill = shaders.Find("CastleFill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->fillProperty, "_FillAmount");
    EXPECT_TRUE(fill->lit);
    const Shader* water = shaders.Find("Water");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->ripple);
    EXPECT_FALSE(water->castsShadows);
    EXPECT_TRUE(shaders.Find("BackgroundGradient")->isBackground());

    EXPECT_EQ(shaders.Find("NoSuchShader"), nullptr);
    // The repeated lookup checks that the miss is remembered; otherwise the count below would be
    // 2.
    EXPECT_EQ(shaders.Find("NoSuchShader"), nullptr);
    EXPECT_EQ(log.Count("shader 'NoSuchShader' has no description (shaders/NoSuchShader.asset.json)"), 1)
        << "said once, not every frame";

    Shader mine;
    mine.dimProperty = "_Glow";
    // A description registered in code is found under its name without a file behind it.
    shaders.Register("Mine", mine);
    ASSERT_NE(shaders.Find("Mine"), nullptr);
    EXPECT_EQ(shaders.Find("Mine")->dimProperty, "_Glow");
}

TEST(ShaderLibrary, BrokenDescriptionIsReportedAndDrawnPlain) {
    RegisterRenderTypes();
    test::OwnedWorld world;
    auto root = std::filesystem::temp_directory_path() / ("brick-isles-shaders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "shaders");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is looked up. The property should be a name, and the number 3 makes it unreadable.
    std::ofstream(root / "shaders" / "Broken.asset.json") << R"({"type": "Shader", "fillProperty": 3})";
    const std::string previous = Content::Root();
    Content::SetRoot(root.string());
    LogCapture log;
    EXPECT_EQ(gl::ShaderLibrary::Get(world).Find("Broken"), nullptr);
    // The content root is shared by the whole process. It is restored before the assertions, so a
    // failing one cannot leave later tests looking in a deleted folder.
    Content::SetRoot(previous);
    std::filesystem::remove_all(root);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("shaders/Broken.asset.json"), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("fillProperty"), std::string::npos) << log.errors()[0];
}

TEST(QualityGovernor, TradesShadowsThenResolutionForTheBudgetAndClimbsBack) {
    gl::QualityGovernor g;
    // A budget of 16 ms a frame, with the governor free to change the scale.
    g.Configure(16.0f, true);
    // Feeds whole windows, because a decision is taken over kWindow frames and a partly filled
    // window would spill into the next call.
    auto feed = [&](float ms, int windows) {
        for (int i = 0; i < windows * gl::QualityGovernor::kWindow; ++i) g.AddFrame(ms);
    };
    EXPECT_EQ(g.shadowMapSize(), 2048);
    EXPECT_FLOAT_EQ(g.renderScale(), 1.0f);
    feed(14.0f, 4);  // within budget: nothing changes
    EXPECT_EQ(g.shadowMapSize(), 2048);
    EXPECT_FLOAT_EQ(g.renderScale(), 1.0f);
    // A single slow window must cause a single step, from 2048 to 1024, with the scale still
    // untouched.
    feed(30.0f, 1);
    EXPECT_EQ(g.shadowMapSize(), 1024) << "shadows give first";
    EXPECT_FLOAT_EQ(g.renderScale(), 1.0f);
    // Far more windows than there are steps: the scale has to stop at its lower limit rather than
    // keep falling.
    feed(30.0f, 20);
    EXPECT_FLOAT_EQ(g.renderScale(), gl::QualityGovernor::kMinScale) << "never below half size";
    // One slow frame in a window of quick ones changes nothing (the median decides).
    gl::QualityGovernor h;
    h.Configure(16.0f, true);
    for (int i = 0; i < gl::QualityGovernor::kWindow; ++i) h.AddFrame(i == 3 ? 200.0f : 5.0f);
    EXPECT_EQ(h.shadowMapSize(), 2048);
    // Quick frames climb back, resolution first.
    feed(4.0f, 200);
    EXPECT_FLOAT_EQ(g.renderScale(), 1.0f);
    EXPECT_EQ(g.shadowMapSize(), 2048);
    // With a fixed scale only the shadow map follows the budget.
    gl::QualityGovernor f;
    // The second argument switches the automatic scale off and the third fixes it at 0.7, so ten
    // slow windows may only shrink the shadow map.
    f.Configure(16.0f, false, 0.7f);
    for (int i = 0; i < 10 * gl::QualityGovernor::kWindow; ++i) f.AddFrame(40.0f);
    EXPECT_FLOAT_EQ(f.renderScale(), 0.7f);
    EXPECT_EQ(f.shadowMapSize(), 1024);
}

TEST_F(RenderGl, PanelAlphaChangesThePixels) {
    SceneObject* root = world.CreateObject("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    // Equal to the window, so one canvas unit is one pixel and the sizes below can be read as
    // pixels.
    canvas->referenceResolution = {kW, kH};
    SceneObject* panel = SceneObject::Create("Panel", &root->transform());
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* image = panel->AddComponent<Image>();
    image->color = Color::white();
    // Centred in 320 by 180, the panel covers x from 60 to 260 and y from 40 to 140. The point
    // (10, 10) checked below is therefore outside.
    panel->GetComponent<RectTransform>()->SetSizeDelta({200, 100});

    struct Case {
        float alpha;
        float expected;  // the white panel over the 0.1 grey background
    };
    // White over 0.1 grey gives alpha * 1 + (1 - alpha) * 0.1, so alpha 0.5 gives 0.5 + 0.05 =
    // 0.55. The group's alpha has to reach the image, whose own colour stays opaque.
    for (Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.55f}, Case{0.0f, 0.1f}}) {
        group->alpha = c.alpha;
        world.RunFrames(1);
        Draw();
        Rgb centre = At(kW / 2.0f, kH / 2.0f);
        EXPECT_NEAR(centre.g, c.expected, 0.03f) << "alpha " << c.alpha;
        EXPECT_NEAR(At(10, 10).g, 0.1f, 0.02f) << "outside the panel";
    }
}

TEST_F(RenderGl, RadialFillCoversItsShareOfTheImage) {
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>()->referenceResolution = {kW, kH};
    SceneObject* ring = SceneObject::Create("Fill", &root->transform());
    auto* image = ring->AddComponent<Image>();
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    ring->GetComponent<RectTransform>()->SetSizeDelta({160, 100});
    // Measures the filled share by counting bright pixels over the 160 by 100 rectangle. A quarter
    // fill should light about 4000 of the 16000. The background at 0.1 stays below the 0.5 limit.
    auto covered = [&] {
        world.RunFrames(1);
        Draw();
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += At(static_cast<float>(x), static_cast<float>(y)).g > 0.5f;
        return n / (160.0 * 100.0);
    };
    struct Case {
        Image::FillMethod method;
        float amount;
    };
    for (Case c : {Case{Image::FillMethod::Horizontal, 0.25f}, Case{Image::FillMethod::Vertical, 0.5f},
                   Case{Image::FillMethod::Radial360, 0.75f}, Case{Image::FillMethod::Radial90, 0.5f},
                   Case{Image::FillMethod::Radial360, 1.0f}}) {
        image->fillMethod = c.method;
        image->SetFillAmount(c.amount);
        double share = covered();
        // A radial fill of a rectangle sweeps angle, not area; only the full and half-way cases
        // (by symmetry) are exact.
        double tolerance = c.method == Image::FillMethod::Radial360 && c.amount < 1 ? 0.1 : 0.03;
        EXPECT_NEAR(share, c.amount, tolerance) << "method " << static_cast<int>(c.method);
    }
    image->SetFillAmount(0);
    // Exact on purpose: an empty fill may not leave even a thin line.
    EXPECT_EQ(covered(), 0.0);
}

TEST_F(RenderGl, TextLabelsDrawGlyphsInsideTheirRectangle) {
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>()->referenceResolution = {kW, kH};
    SceneObject* label = SceneObject::Create("Label", &root->transform());
    auto* text = label->AddComponent<Text>();
    text->text = "Level 12";
    text->fontSize = 40;
    text->color = Color::white();
    text->alignment = TextAnchor::MiddleCenter;
    // Centred in the window, the label spans x from 40 to 280 and y from 60 to 120, the bounds
    // used for the counts below.
    label->GetComponent<RectTransform>()->SetSizeDelta({240, 60});
    auto lit = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(static_cast<float>(x), static_cast<float>(y)).r > 0.5f;
        return n;
    };
    world.RunFrames(1);
    Draw();
    int inside = lit(40, 280, 60, 120);
    EXPECT_GT(inside, 300) << "glyph pixels of a 40 px label";
    EXPECT_LT(inside, 240 * 60 / 2) << "glyphs, not a filled box";
    // Looks at the rows below and above the label and allows 5 pixels of slack on each side for
    // soft glyph edges.
    EXPECT_EQ(lit(0, kW, 0, 55) + lit(0, kW, 125, kH), 0) << "nothing outside the label's rectangle";

    // Right alignment moves the ink to the right half.
    text->alignment = TextAnchor::MiddleRight;
    text->text = "12";
    world.RunFrames(1);
    Draw();
    // The short text must leave the left half of the rectangle, x from 40 to 160, without a bright
    // pixel.
    EXPECT_EQ(lit(40, 160, 60, 120), 0);
    EXPECT_GT(lit(160, 280, 60, 120), 50);
}

TEST_F(RenderGl, WorldLabelFollowsItsObjectAndHidesBehindTheCamera) {
    SceneObject* holder = world.CreateObject("Castle");
    // The label hangs under an ordinary object with no Canvas above it, which makes it a label in
    // the world that follows that object's position.
    SceneObject* label = SceneObject::Create("HPText", &holder->transform());
    auto* text = label->AddComponent<Text>();
    text->text = "20";
    text->fontSize = 90;
    text->color = Color::white();
    auto lit = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        // The ranges are cut to the screen first. At clamps its arguments, so without the cut a
        // bright edge pixel would be counted again for each position beyond the edge.
        for (int y = std::max(y0, 0); y < std::min(y1, kH); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kW); ++x) n += At(static_cast<float>(x), static_cast<float>(y)).r > 0.6f;
        return n;
    };
    // Counts in a box of 60 by 40 pixels around a screen point.
    auto litNear = [&](Vector3 s) {
        int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        return lit(x - 30, x + 30, y - 20, y + 20);
    };
    struct Case {
        Vector3 position;
        const char* where;
    };
    // Off the screen's centre, so a label drawn at a fixed spot (or mirrored) would miss the box.
    for (const Case& c : {Case{{3, 1, 2}, "right and ahead"}, Case{{-4, 0, -2}, "left and near"}}) {
        holder->transform().SetPosition(c.position);
        world.RunFrames(1);
        Draw();
        Vector3 s = cam->WorldToScreenPoint(c.position, kW, kH);
        int near = litNear(s);
        EXPECT_GT(near, 30) << c.where << ": the digits are drawn around the projected point";
        // The count over the whole screen equals the one near the point, so no second copy of the
        // digits appears elsewhere.
        EXPECT_EQ(lit(0, kW, 0, kH), near) << c.where << ": and nowhere else";
        // The outline keeps the digits readable over light ground: dark pixels ring the ink.
        bool dark = false;
        for (int dx = -30; dx < 30 && !dark; ++dx) {
            Rgb p = At(s.x + static_cast<float>(dx), s.y);
            // 0.08 is darker than the 0.1 background, so only the outline can pass, not the empty
            // scene between the digits.
            dark = p.r < 0.08f && p.g < 0.08f;
        }
        EXPECT_TRUE(dark) << c.where;
    }

    // Behind the camera the projection mirrors onto the screen; nothing may be drawn there.
    Vector3 behind = cam->transform().position() - cam->transform().forward() * 6.0f + Vector3{1, 0, 0};
    holder->transform().SetPosition(behind);
    world.RunFrames(1);
    Draw();
    EXPECT_EQ(lit(0, kW, 0, kH), 0) << "a label behind the camera is hidden";

    // Back to a spot where the label was seen above, so that only the inactive object can explain
    // an empty screen.
    holder->transform().SetPosition({3, 1, 2});
    holder->SetActive(false);
    world.RunFrames(1);
    Draw();
    EXPECT_EQ(lit(0, kW, 0, kH), 0) << "a label on an inactive object is hidden";
    // Active again before the label itself is disabled, to test that second reason by itself.
    holder->SetActive(true);
    text->SetEnabled(false);
    world.RunFrames(1);
    Draw();
    EXPECT_EQ(lit(0, kW, 0, kH), 0) << "a disabled label is hidden";
}

TEST(FontAtlas, MissingFontIsReportedByName) {
    LogCapture log;
    gl::FontAtlas atlas;
    // A failed load must leave the atlas usable as an empty one: Find answers null, and the same
    // object can load the default fonts afterwards.
    EXPECT_FALSE(atlas.Load("/nonexistent/NoSuchFont.ttf", "/nonexistent/NoSuchFont-Bold.ttf"));
    EXPECT_FALSE(atlas.loaded());
    EXPECT_EQ(atlas.Find(gl::FontAtlas::Regular, 'A'), nullptr);
    EXPECT_TRUE(log.Contains("/nonexistent/NoSuchFont.ttf"));

    ASSERT_TRUE(atlas.LoadDefault());
    const gl::FontAtlas::Glyph* a = atlas.Find(gl::FontAtlas::Regular, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->advance, 10.0f);
    // Compares pointers: a character the atlas does not hold must give the very glyph of the
    // question mark, not null.
    EXPECT_EQ(atlas.Find(gl::FontAtlas::Regular, 0x4E2D), atlas.Find(gl::FontAtlas::Regular, '?'));  // not baked
    EXPECT_GT(atlas.MeasureLine(gl::FontAtlas::Bold, "WWW", 20), atlas.MeasureLine(gl::FontAtlas::Regular, "iii", 20));
    // Both faces fit the atlas whole: a full atlas silently drops the last glyphs packed.
    for (auto face : {gl::FontAtlas::Regular, gl::FontAtlas::Bold})
        for (uint32_t cp : {uint32_t{'!'}, uint32_t{'L'}, uint32_t{'~'}, uint32_t{0xE9}, uint32_t{0xFF}, uint32_t{0x2713}}) {
            const gl::FontAtlas::Glyph* g = atlas.Find(face, cp);
            ASSERT_NE(g, nullptr);
            // A glyph that did not fit has no width worth drawing. The code points run from plain
            // ASCII through accented letters to a check mark, so both early and late glyphs are
            // covered.
            EXPECT_GT(g->x1 - g->x0, 0.5f) << "face " << face << " code point " << cp;
        }
}

TEST(FontAtlas, Utf8DecodingSurvivesBadBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // C3 A9 decodes as 3 * 64 + 41 = 233, or 0xE9. In E2 28 A1 the second byte does not continue
    // the sequence, so only the first is replaced: the bracket is read as itself and the stray A1
    // is replaced in turn.
    for (const Case& c : {Case{"Ab", {'A', 'b'}}, Case{"\xC3\xA9!", {0xE9, '!'}}, Case{"\xE2\x80\xA6", {0x2026}},
                          Case{"\xC3", {0xFFFD}}, Case{"\xFFx", {0xFFFD, 'x'}}, Case{"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}}}) {
        std::vector<uint32_t> got;
        // NextCodepoint moves i on by itself. It has to advance at least one byte on bad input
        // too, or this loop would not end.
        for (size_t i = 0; i < c.text.size();) got.push_back(gl::FontAtlas::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(RenderGl, ScreenshotIsAPngOfTheFrame) {
    Box("Box", {0, 0.5f, 0}, {1, 1, 1}, NewMaterial({1, 1, 0, 1}));
    world.RunFrames(1);
    Draw();
    auto path = std::filesystem::temp_directory_path() / "brick-isles-shot-test.png";
    ASSERT_TRUE(renderer_->SaveScreenshot(path.string(), kW, kH));
    std::ifstream in(path, std::ios::binary);
    // The PNG signature takes 8 bytes and the header chunk's length and type another 8, so the
    // width starts at byte 16 and the height at 20.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    // PNG stores these numbers with the high byte first: 320 arrives as 0, 0, 1, 64, and 1 * 256 +
    // 64 = 320.
    EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), kW);
    EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), kH);
    std::filesystem::remove(path);

    EXPECT_FALSE(renderer_->SaveScreenshot("/nonexistent-dir/x.png", kW, kH));
    EXPECT_TRUE(log.Contains("/nonexistent-dir/x.png"));
}

TEST(InputMapping, KeysAndSticksBecomeSteeringAxes) {
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_A), Key::A);
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_Z), Key::Z);
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_0), Key::Alpha0);
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_9), Key::Alpha9);
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_F11), Key::F11);
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_ESCAPE), Key::Escape);
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_LEFT), Key::LeftArrow);
    // A key the engine has no name for must map to None rather than to some neighbour.
    EXPECT_EQ(sdl::KeyFromScancode(SDL_SCANCODE_CAPSLOCK), Key::None);

    struct Case {
        bool l, r, u, d;
        int16_t sx, sy;  // raw stick, y down as the device reports it
        Vector2 expected;
    };
    // A diagonal of (1, 1) shortened to length 1 has both parts at the square root of one half,
    // about 0.71.
    const float diag = std::sqrt(0.5f);
    for (const Case& c : {
             Case{false, false, false, false, 0, 0, {0, 0}},
             Case{true, false, false, false, 0, 0, {-1, 0}},
             Case{false, false, true, false, 0, 0, {0, 1}},
             Case{false, true, true, false, 0, 0, {diag, diag}},  // never faster on a diagonal
             Case{true, true, false, false, 0, 0, {0, 0}},
             Case{false, false, false, false, 32767, 0, {1, 0}},
             Case{false, false, false, false, 0, -32768, {0, 1}},     // stick pushed up
             Case{false, false, false, false, 5000, 3000, {0, 0}},   // inside the dead zone
             Case{false, false, false, false, 0, 19660, {0, -0.5f}},  // 0.6 of travel past a 0.2 zone
             Case{true, false, false, false, 32767, 0, {0, 0}},       // key and stick cancel out
         }) {
        // The raw stick passes its dead zone first: 19660 / 32767 = 0.6, and (0.6 - 0.2) / (1 -
        // 0.2) = 0.5, negative because the device counts downwards. The pair (5000, 3000) has a
        // length of about 0.18, inside the zone of 0.2.
        Vector2 v = sdl::SteeringAxes(c.l, c.r, c.u, c.d, sdl::StickVector(c.sx, c.sy));
        EXPECT_NEAR(v.x, c.expected.x, 0.01f) << c.l << c.r << c.u << c.d << " " << c.sx << "," << c.sy;
        EXPECT_NEAR(v.y, c.expected.y, 0.01f) << c.l << c.r << c.u << c.d << " " << c.sx << "," << c.sy;
    }
}

TEST_F(RenderGl, DeviceEventsReachTheInputStateAndTheJoystick) {
    InputState& input = world.GetSystem<InputState>();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    // Goes through SDL's own queue, so the test covers the same path a real key press takes;
    // nothing happens until PumpEvents reads it.
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32768;  // a synthetic pad pushed fully up
    SDL_PushEvent(&e);
    std::vector<Key> pressed;
    window_->onKeyDown = [&](Key k) { pressed.push_back(k); };
    ASSERT_TRUE(window_->PumpEvents(input));
    // The callback refers to the local vector, while the window outlives this test, so it must be
    // taken off again.
    window_->onKeyDown = nullptr;
    // Pumping only gathers the events. The tests ask for key states after BeginFrame, which starts
    // the frame those events belong to.
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::RightArrow));
    EXPECT_EQ(pressed, std::vector<Key>{Key::RightArrow});
    EXPECT_NEAR(input.gamepadLeftStick().y, 1.0f, 1e-3f);
    Vector2 axes = window_->steering();
    // The held key gives (1, 0) and the stick (0, 1). Their sum is shortened to length 1, so each
    // part is about 0.71.
    EXPECT_NEAR(axes.x, std::sqrt(0.5f), 0.01f);
    EXPECT_NEAR(axes.y, std::sqrt(0.5f), 0.01f);
    // The axes worked out from the input state must agree with those the window reports itself.
    EXPECT_NEAR(sdl::SteeringAxes(input).x, axes.x, 1e-4f);

    // Losing focus lets go of everything held.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    int lost = 0;
    window_->onFocusLost = [&] { ++lost; };
    window_->PumpEvents(input);
    window_->onFocusLost = nullptr;
    input.BeginFrame();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(input.GetKey(Key::RightArrow));
    // Letting go counts as a release in this frame, so code waiting for the key to come up is not
    // left hanging.
    EXPECT_TRUE(input.GetKeyUp(Key::RightArrow));

    // Put the pad back to rest for the other tests.
    e = {};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = 0;
    SDL_PushEvent(&e);
    window_->PumpEvents(input);
    // Exactly zero, which needs both the stick at rest and the key released by the lost focus.
    EXPECT_EQ(window_->steering(), Vector2{});
}

// Has no window of its own, since RunWindowed opens one. What it sets up is a private profile
// folder, so the test neither reads nor changes the settings of whoever runs it.
class WindowedRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        folder = std::filesystem::temp_directory_path() / ("brick-isles-gl-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        Profile::SetFolder(folder.string());
    }
    void TearDown() override {
        // The profile stops pointing at the folder before the folder is deleted.
        Profile::ClearFolder();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(WindowedRun, PlaysFramesFeedsTheJoystickAndRemembersTheWindow) {
    LogCapture log;
    auto shot = folder / "shot.png";
    {
        test::OwnedWorld world;
        // These are stored before the run starts, so it has to reject them and fall back on the
        // options given below. The width of 12 spoils the pair although the height alone would do.
        world.GetSystem<PrefsStore>().SetInt("WindowWidth", 12);  // damaged: too small to use
        world.GetSystem<PrefsStore>().SetInt("WindowHeight", 400);
        world.GetSystem<PrefsStore>().SetFloat("RenderScale", 7.5f);  // damaged: no such scale
        SceneObject* root = world.CreateObject("Canvas");
        root->AddComponent<Canvas>();
        auto* stick = SceneObject::Create("Stick", &root->transform())->AddComponent<FloatingJoystick>();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_UP;

        gl::WindowOptions o;
        o.width = 400;
        o.height = 300;
        // The run ends by itself after four frames; without a count the test would wait for
        // someone to close the window.
        o.frames = 4;
        o.screenshotPath = shot.string();
        o.fixedFrameTime = 1.0f / 60.0f;
        o.frameStats = true;
        std::vector<Vector2> steer;
        o.onSteer = [&](Vector2 v) { steer.push_back(v); };
        // Up is held from before the first frame.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        SDL_PushEvent(&e);
        EXPECT_EQ(gl::RunWindowed(world, o), 0);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        EXPECT_TRUE(log.Contains("stored size 12x400 is not usable"));
        EXPECT_TRUE(log.Contains("stored RenderScale is not usable"));
        EXPECT_TRUE(log.Contains("frame stats: 4 frames, median ")) << "--frame-stats reports at exit";
        ASSERT_FALSE(steer.empty());
        // The first value already points up: events waiting in the queue are taken in before the
        // first steering is reported. The joystick on the canvas must show the same direction.
        EXPECT_EQ(steer.front(), Vector2(0, 1));
        EXPECT_EQ(stick->Direction(), Vector2(0, 1));
        EXPECT_EQ(world.GetSystem<PrefsStore>().GetInt("WindowWidth"), 400);
        EXPECT_EQ(world.GetSystem<PrefsStore>().GetInt("WindowHeight"), 300);
        // The fallback of -1 tells a stored 0 from a setting that was not written at all.
        EXPECT_EQ(world.GetSystem<PrefsStore>().GetInt("WindowFullscreen", -1), 0);
        world.Quit();
    }
    EXPECT_TRUE(std::filesystem::exists(shot));
    // A second world after the first has gone reads the settings from the folder, so the 400 can
    // only come from disk.
    test::OwnedWorld again;
    EXPECT_EQ(again.GetSystem<PrefsStore>().GetInt("WindowWidth"), 400) << "flushed at quit";
}

}  // namespace
