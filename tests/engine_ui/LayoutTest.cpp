/*
 * Checks how canvases and rectangles turn anchors, pivots and sizes into screen pixels, and what
 * is built on that: draw order, screen state and type reflection. Most layout cases change a
 * property and read the result straight away, without running a frame, so a stale cached rectangle
 * would show up here. Positions assume the fixture's 1080x1920 screen, whose centre is (540, 960),
 * until a test sets another resolution.
 */
#include <stdexcept>

#include "UiFixture.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

using namespace engine;
using uitest::UiTest;

namespace {

// Compares each side within a thousandth of a pixel, since scaled layouts rarely come out exact in
// float; the label tells which table row failed.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

}  // namespace

TEST_F(UiTest, CanvasScaleFollowsScreenAndReferenceResolution) {
    struct Case {
        int w, h;
        Canvas::ScaleMode mode;
        float match;
        float scale;
    } cases[] = {
        {1080, 1920, Canvas::ScaleMode::ScaleWithScreenSize, 0.0f, 1.0f},
        {540, 960, Canvas::ScaleMode::ScaleWithScreenSize, 0.0f, 0.5f},
        {1280, 720, Canvas::ScaleMode::ScaleWithScreenSize, 0.0f, 1280.0f / 1080.0f},
        {1280, 720, Canvas::ScaleMode::ScaleWithScreenSize, 1.0f, 720.0f / 1920.0f},
        // Logarithmic mix: the geometric mean of the two at 0.5.
        {1280, 720, Canvas::ScaleMode::ScaleWithScreenSize, 0.5f,
         std::sqrt((1280.0f / 1080.0f) * (720.0f / 1920.0f))},
        {1280, 720, Canvas::ScaleMode::ConstantPixelSize, 0.0f, 2.0f},
    };
    // Set for every row, yet only the ConstantPixelSize row may use it; the others must ignore it.
    // The 0.5 match row works out at the square root of 1.1852 * 0.375, which is two thirds.
    canvas->constantScaleFactor = 2.0f;
    for (const Case& c : cases) {
        Screen::SetResolution(c.w, c.h);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
        // The canvas size is in canvas units, so multiplying by the scale gives pixels back. At
        // 1280x720 with match 1 the scale is 0.375 and the canvas is about 3413 units wide.
        EXPECT_NEAR(canvas->size().x * c.scale, float(c.w), 1e-2f);
        // The root canvas covers the screen.
        ExpectRect(canvasObj->GetComponent<RectTransform>()->screenRect(), Rect(0, 0, float(c.w), float(c.h)),
                   "canvas rect");
    }
}

TEST_F(UiTest, BadReferenceResolutionFallsBackToScaleOneWithOneError) {
    // A zero width can't be divided by. The scale is read twice below to check that the error is
    // logged once and not on every read.
    canvas->referenceResolution = {0, 1920};
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Canvas"), std::string::npos);
    EXPECT_NE(log.errors()[0].find("referenceResolution"), std::string::npos);
}

TEST_F(UiTest, AnchorsPivotAndSizeGiveScreenRects) {
    // The anchor point plus pos places the pivot, and the size extends from there. For "top right"
    // the anchor is (1080, 1920), the pivot lands on (1070, 1900), and taking off 200x100 gives
    // (870, 1800). With split anchors the size adds to the span between them, so -40 on a full
    // stretch gives 1080 - 40 = 1040.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Rect onScreen;  // at 1080x1920, and halved at 540x960
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 100}, {870, 1800, 200, 100}},
        {"stretched inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1040, 1880}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 150}, {0, 30, 1080, 150}},
        {"pivot corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, {20, 20}, {550, 970, 20, 20}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Element(c.name, nullptr, c.pos, c.size);
        // Element has already set position and size; changing anchors and pivot afterwards must
        // leave both values as they were and move only the resulting rectangle.
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        Screen::SetResolution(1080, 1920);
        ExpectRect(rt->screenRect(), c.onScreen, c.name);
        Screen::SetResolution(540, 960);
        // The canvas keeps its size in units and its scale drops to 0.5, so every pixel value
        // halves.
        Rect half{c.onScreen.x / 2, c.onScreen.y / 2, c.onScreen.width / 2, c.onScreen.height / 2};
        ExpectRect(rt->screenRect(), half, std::string(c.name) + " at half size");
        // The anchored position is in canvas units, so a change of resolution must not write back
        // into it.
        EXPECT_EQ(rt->anchoredPosition(), c.pos) << c.name;
    }
}

TEST_F(UiTest, ChildrenFollowTheirParentRect) {
    RectTransform* panel = Element("panel", nullptr, {0, 0}, {200, 200});
    RectTransform* child = Element("child", &panel->transform(), {10, 10}, {20, 20});
    child->SetAnchors({0, 0}, {0, 0});
    child->SetPivot({0, 0});
    // The panel is centred on (540, 960) with half size 100, so its lower-left corner is (440,
    // 860) and the child sits 10 further along both axes.
    ExpectRect(child->screenRect(), {450, 870, 20, 20}, "child");
    // Growing and moving the parent carries the child along its lower-left corner.
    panel->SetSizeDelta({400, 200});
    // Widening by 200 around the central pivot moves the left edge from 440 to 340, and this shift
    // of 100 brings it back to 440. The child therefore ends where it began.
    panel->SetAnchoredPosition({100, 0});
    ExpectRect(child->screenRect(), {440 + 10, 870, 20, 20}, "after resize");
    // A stretched child takes the parent's size.
    RectTransform* fill = Element("fill", &panel->transform(), {0, 0}, {0, 0});
    fill->SetAnchors({0, 0}, {1, 1});
    EXPECT_EQ(fill->size(), Vector2(400, 200));
    // The setter takes the final size and works out the delta against the anchor span: 100 - 400 =
    // -300. The other axis is left alone.
    fill->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(fill->size(), Vector2(100, 200));
    EXPECT_EQ(fill->sizeDelta(), Vector2(-300, 0));
}

TEST_F(UiTest, MovingTheTransformFoldsIntoAnchoredPosition) {
    RectTransform* rt = Element("icon", nullptr, {0, 0}, {50, 50});
    // Screen-space placement (as flying icons do) through the Transform.
    rt->transform().SetPosition({600, 1000, 0});
    // The anchor is the screen centre, so the move reads back as 600 - 540 = 60 and 1000 - 960 =
    // 40.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(60, 40));
    Frames(1);
    // Running a frame must not fold the same move in a second time.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(60, 40));
    EXPECT_EQ(rt->transform().position(), Vector3(600, 1000, 0));
    // Re-anchoring keeps the anchored position, so the element moves with its new anchor.
    rt->SetAnchors({0, 0}, {0, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(60, 40));
    EXPECT_EQ(rt->transform().position(), Vector3(60, 40, 0));
    // A direct anchored write after a Transform move wins.
    rt->transform().SetPosition({5, 5, 0});
    // The Transform move just before must not be folded in later over this newer value.
    rt->SetAnchoredPosition({70, 80});
    EXPECT_EQ(rt->transform().position(), Vector3(70, 80, 0));
}

TEST_F(UiTest, DrawListIsInDrawingOrderWithEffectiveAlpha) {
    Image* back = ImageAt("back", {0, 0}, {1080, 1920});
    RectTransform* panel = Element("panel", nullptr, {0, 0}, {400, 400});
    auto* group = panel->sceneObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Image* front = ImageAt("front", {0, 0}, {100, 100}, &panel->transform());
    front->color = Color(1, 0, 0, 0.8f);
    // Neither this inactive image nor the fully transparent one below may reach the draw list,
    // which leaves two entries.
    Image* hidden = ImageAt("hidden", {0, 0}, {100, 100});
    hidden->sceneObject().SetActive(false);
    Image* clear = ImageAt("clear", {0, 0}, {100, 100});
    clear->color = Color::clear();

    const auto& list = Ui().BuildDrawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].graphic, back);
    EXPECT_EQ(list[1].graphic, front);
    // The colour's own alpha times that of the group above it: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(list[1].color.a, 0.4f);
    // The image spans 490 to 590 across and 910 to 1010 up, so corner 0 lies on the left edge and
    // corner 2 on the top edge.
    EXPECT_NEAR(list[1].corners[0].x, 490, 1e-3f);
    EXPECT_NEAR(list[1].corners[2].y, 1010, 1e-3f);

    // A later canvas with a lower sorting order draws first.
    SceneObject* under = Make("Under");
    under->AddComponent<Canvas>()->sortingOrder = -1;
    auto* uimg = SceneObject::Create("u", &under->transform())->AddComponent<Image>();
    const auto& list2 = Ui().BuildDrawList();
    ASSERT_EQ(list2.size(), 3u);
    EXPECT_EQ(list2[0].graphic, uimg);
}

TEST_F(UiTest, ScreenStateIsValidatedAndSafeAreaClipped) {
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1920));
    Screen::SetResolution(720, 1280);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 720, 1280));  // follows the screen until set
    Screen::SetSafeArea({0, 60, 720, 2000});
    // The requested area would end at 2060, so its height is cut to 1280 - 60 = 1220 while its
    // lower edge stays put.
    EXPECT_EQ(Screen::safeArea(), Rect(0, 60, 720, 1220));
    Screen::ResetSafeArea();
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 720, 1280));
    try {
        // Caught by hand and not with EXPECT_THROW, because the message has to name the rejected
        // size as well.
        Screen::SetResolution(0, 1280);
        FAIL() << "no throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("0x1280"), std::string::npos);
    }
    EXPECT_THROW(Screen::SetSafeArea({0, 0, -1, 10}), std::invalid_argument);
    EXPECT_THROW(Screen::SetDpi(0), std::invalid_argument);
    EXPECT_EQ(Screen::width(), 720);  // a failed set leaves the screen alone
    {
        // While this second world lives, the static Screen calls reach its state; when the scope
        // ends they must reach the first world's again, still 720 wide.
        test::OwnedWorld other;  // each runtime has its own screen
        EXPECT_EQ(Screen::width(), 1280);
    }
    EXPECT_EQ(Screen::width(), 720);
}

TEST_F(UiTest, TypesRegisterByNameAndReflectTheirFields) {
    RegisterUiTypes();
    for (const char* name : {"RectTransform", "Canvas", "CanvasGroup", "Image", "Text", "Button", "Toggle",
                             "Slider", "FloatingJoystick"}) {
        const TypeInfo* t = TypeRegistry::Instance().Find(name);
        ASSERT_NE(t, nullptr) << name;
        ASSERT_TRUE(t->addTo) << name;
    }
    SceneObject* o = SceneObject::Create("label", &canvasObj->transform());
    // Built from the registered type alone, the way code that knows only a name has to do it.
    Component* c = o->AddComponent(*TypeRegistry::Instance().Find("Text"));
    EXPECT_EQ(c->TypeName(), "Text");
    // Graphics bring their rectangle along.
    EXPECT_NE(o->GetComponent<RectTransform>(), nullptr);

    // The field list, in declaration order.
    struct Names final : FieldVisitor {
        std::vector<std::string> names;
        // A null name is stored as an empty string, since a std::string can't be built from a null
        // pointer.
        void Add(const char* n) { names.push_back(n ? n : ""); }
        // Each overload records the name and leaves the value untouched, so the visit lists the
        // fields without changing the component.
        void Value(const char* n, bool&) override { Add(n); }
        void Value(const char* n, int32_t&) override { Add(n); }
        void Value(const char* n, float&) override { Add(n); }
        void Value(const char* n, std::string&) override { Add(n); }
        void Value(const char* n, Vector2&) override { Add(n); }
        void Value(const char* n, Vector3&) override { Add(n); }
        void Value(const char* n, Vector4&) override { Add(n); }
        void Value(const char* n, Quaternion&) override { Add(n); }
        void Value(const char* n, Color&) override { Add(n); }
        void Value(const char* n, Rect&) override { Add(n); }
        void Value(const char* n, LayerMask&) override { Add(n); }
        void Value(const char* n, AnimationCurve&) override { Add(n); }
        void Enum(const char* n, int64_t&, const EnumInfo&) override { Add(n); }
        void Reference(const char* n, RefBase&, const RefTarget&) override { Add(n); }
        void List(const char* n, ListAccess&) override { Add(n); }
        void Record(const char* n, RecordAccess&) override { Add(n); }
    } v;
    c->Reflect(v);
    // The order is part of the check: color and raycastTarget come ahead of the fields that belong
    // to the text itself.
    EXPECT_EQ(v.names, (std::vector<std::string>{"color", "raycastTarget", "text", "font", "fontSize",
                                                 "fontStyle", "alignment"}));
    EXPECT_NE(EnumInfoOf<FontStyle>().ValueOf("BoldAndItalic"), nullptr);
}
