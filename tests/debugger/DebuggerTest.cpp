/*
 * Draws texts, toggles and progress bars on a debugging overlay and checks how it keeps track of
 * them. An element is known by its kind and exact name: the first draw creates and places it,
 * later draws update the same one, and removal takes it out of its list and off the canvas. Bars
 * are copied from a hidden template held by the overlay, so they depend on it being set. The last
 * part checks the anchor table and the registration of types and enum names.
 */
#include <string>

#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/TestWorld.h"
#include "tools/debugger/DebuggerOverlay.h"
#include "tools/debugger/DebuggerTypes.h"
#include "tools/debugger/QXDebuggerCanvas.h"

using namespace Tandrix::Utility::Debugger;
using engine::Color;
using engine::FontStyle;
using engine::Rect;
using engine::Vector2;

namespace {

// Gives each test a new overlay in a test world. The resolution is set before the overlay is
// created, so the canvas starts out with a known screen of 1080 by 1920. The plain pointer is for
// access only.
class DebuggerTest : public test::WorldTest {
protected:
    DebuggerTest() {
        engine::Screen::SetResolution(1080, 1920);
        overlay = CreateDebuggerOverlay();
    }
    // Direct children of the canvas with the name (templates live one level deeper).
    int ChildrenNamed(const std::string& name) {
        int n = 0;
        // An element marked for destruction can remain a child until the frame ends, so it is left
        // out of the count here. Grandchildren are not visited, which keeps the template's parts
        // out as well.
        for (engine::Transform* c : overlay->transform().children())
            if (c->sceneObject().name == name && !c->sceneObject().destroyRequested()) ++n;
        return n;
    }
    QXDebuggerCanvas* overlay = nullptr;
};

// An anchor puts both corners and the pivot on one point, with x running from left to right and y
// from bottom to top, so TopLeft is (0, 1). Numbers outside the enum, 9 and -1 here, fall back to
// (0, 0), the same as BottomLeft.
TEST(AnchorsTest, EachValueGivesItsPointForAllThreeVectors) {
    struct Case {
        Anchors anchor;
        Vector2 point;
    } cases[] = {
        {Anchors::TopLeft, {0, 1}},        {Anchors::TopMid, {0.5f, 1}},       {Anchors::TopRight, {1, 1}},
        {Anchors::MidLeft, {0, 0.5f}},     {Anchors::Middle, {0.5f, 0.5f}},    {Anchors::MidRight, {1, 0.5f}},
        {Anchors::BottomLeft, {0, 0}},     {Anchors::BottomMid, {0.5f, 0}},    {Anchors::BottomRight, {1, 0}},
        {static_cast<Anchors>(9), {0, 0}}, {static_cast<Anchors>(-1), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        Anchor a = QXDebuggerCanvas::GetAnchor(c.anchor);
        EXPECT_EQ(a.min, c.point);
        EXPECT_EQ(a.max, c.point);
        EXPECT_EQ(a.pivot, c.point);
    }
}

TEST_F(DebuggerTest, OverlayIsAScreenCanvasAboveTheGame) {
    auto* canvas = overlay->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, kDebuggerSortingOrder);
    ASSERT_NE(overlay->progressPrefab.get(), nullptr);
    // The template has to exist but stay hidden, otherwise an unused bar would show on the screen.
    EXPECT_FALSE(overlay->progressPrefab->sceneObject().activeInHierarchy());
}

TEST_F(DebuggerTest, DrawingANameTwiceCreatesOnceAndUpdates) {
    overlay->DrawText("fps", Rect(10, -20, 200, 40), Anchors::TopLeft, "60", Color::green(), 24,
                      FontStyle::Bold);
    // Each argument except the name differs from the first call, so the checks below can tell
    // which ones an update takes over and which it ignores.
    overlay->DrawText("fps", Rect(99, 99, 1, 1), Anchors::Middle, "59", Color::red(), 30, FontStyle::Italic);
    ASSERT_EQ(overlay->texts.size(), 1u);
    EXPECT_EQ(ChildrenNamed("fps"), 1);
    engine::Text* t = overlay->texts[0].get();
    EXPECT_EQ(t->transform().parent(), &overlay->transform());
    EXPECT_EQ(t->text, "59");
    EXPECT_EQ(t->color, Color::red());
    EXPECT_EQ(t->fontSize, 30);
    EXPECT_EQ(t->fontStyle, FontStyle::Italic);
    // Placement comes from the first call only.
    auto* rt = t->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rt->anchorMin(), Vector2(0, 1));
    EXPECT_EQ(rt->anchorMax(), Vector2(0, 1));
    EXPECT_EQ(rt->pivot(), Vector2(0, 1));
    // With anchor and pivot both at the top left, a negative y moves the element down from the top
    // edge, here by 20 units.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(10, -20));
    EXPECT_EQ(rt->sizeDelta(), Vector2(200, 40));

    // Names are exact: a different case is another element.
    overlay->DrawText("FPS", Rect(0, 0, 10, 10), Anchors::TopLeft, "x", Color::white(), 10,
                      FontStyle::Normal);
    EXPECT_EQ(overlay->texts.size(), 2u);
}

// The second draw must switch the existing toggle off and change its label, not add another. The
// label is a child of the toggle, so its text is looked up below it.
TEST_F(DebuggerTest, TogglesAreDrawnAndUpdatedByName) {
    overlay->DrawToggle("god", Rect(0, 0, 160, 20), Anchors::BottomRight, true, "God mode");
    overlay->DrawToggle("god", Rect(0, 0, 160, 20), Anchors::BottomRight, false, "God mode (off)");
    ASSERT_EQ(overlay->toggles.size(), 1u);
    engine::Toggle* toggle = overlay->toggles[0].get();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(toggle->GetComponentInChildren<engine::Text>(true)->text, "God mode (off)");
    EXPECT_EQ(toggle->GetComponent<engine::RectTransform>()->pivot(), Vector2(1, 0));
    EXPECT_EQ(ChildrenNamed("god"), 1);
}

TEST_F(DebuggerTest, ProgressBarsAreCopiesSetUpEachDraw) {
    // The value of 80 lies above the maximum of 50 on purpose, to show that the slider cuts it to
    // 50.
    overlay->DrawProgress("hp", Rect(0, 40, 300, 20), Anchors::BottomMid, 80, 50, true);
    ASSERT_EQ(overlay->progressBars.size(), 1u);
    QXDebuggerProgress* bar = overlay->progressBars[0].get();
    // Drawing must never hand out the template itself: its title and slider would then change, and
    // later bars would be copied from the altered one.
    EXPECT_NE(bar, overlay->progressPrefab.get());
    EXPECT_EQ(bar->transform().parent(), &overlay->transform());
    EXPECT_TRUE(bar->sceneObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(bar->slider->maxValue(), 50.0f);
    EXPECT_FLOAT_EQ(bar->slider->value(), 50.0f);  // limited by the maximum set first
    EXPECT_EQ(bar->title->text, "hp :");
    EXPECT_TRUE(bar->title->sceneObject().activeSelf());
    EXPECT_EQ(bar->GetComponent<engine::RectTransform>()->sizeDelta(), Vector2(300, 20));

    // Without a title the label hides even though an earlier draw showed it.
    overlay->DrawProgress("hp", Rect(0, 40, 300, 20), Anchors::BottomMid, 30, 100, false);
    EXPECT_EQ(overlay->progressBars.size(), 1u);
    EXPECT_FLOAT_EQ(bar->slider->value(), 30.0f);
    EXPECT_FALSE(bar->title->sceneObject().activeSelf());
    // The template is untouched.
    EXPECT_EQ(overlay->progressPrefab->title->text, "New Text");
}

// The name hp is used for all three kinds at once. Each kind looks only in its own list, so
// removing the text must leave the bar and the toggle of that name alone.
TEST_F(DebuggerTest, KindsKeepSeparateLists) {
    overlay->DrawText("hp", Rect(0, 0, 100, 30), Anchors::TopLeft, "HP", Color::white(), 14,
                      FontStyle::Normal);
    overlay->DrawProgress("hp", Rect(0, 0, 100, 20), Anchors::TopLeft, 1, 2, false);
    overlay->DrawToggle("hp", Rect(0, 0, 100, 20), Anchors::TopLeft, true, "HP");
    EXPECT_EQ(overlay->texts.size(), 1u);
    EXPECT_EQ(overlay->progressBars.size(), 1u);
    EXPECT_EQ(overlay->toggles.size(), 1u);
    EXPECT_EQ(ChildrenNamed("hp"), 3);

    overlay->RemoveText("hp");
    EXPECT_TRUE(overlay->texts.empty());
    EXPECT_EQ(overlay->progressBars.size(), 1u);
    // The list is emptied by the call itself, while the object may take until the end of the frame
    // to go, so a frame runs before the children are counted.
    Frames(1);
    EXPECT_EQ(ChildrenNamed("hp"), 2);
    EXPECT_NE(overlay->progressBars[0].get(), nullptr);

    overlay->RemoveProgress("hp");
    EXPECT_TRUE(overlay->progressBars.empty());
    Frames(1);
    EXPECT_EQ(ChildrenNamed("hp"), 1);  // the toggle stays: toggles cannot be removed
}

// An unknown name is reported as a plain message: nothing is thrown, no error is logged and no
// list changes.
TEST_F(DebuggerTest, RemovingAnUnknownNameOnlyLogs) {
    overlay->DrawText("a", Rect(0, 0, 10, 10), Anchors::TopLeft, "a", Color::white(), 10, FontStyle::Normal);
    overlay->DrawProgress("b", Rect(0, 0, 10, 10), Anchors::TopLeft, 0, 1, false);
    overlay->RemoveText("ghost");
    overlay->RemoveProgress("a");  // a text of that name is not a bar
    EXPECT_TRUE(log.Contains("'ghost' text not founded!"));
    EXPECT_TRUE(log.Contains("'a' progress not founded!"));
    EXPECT_EQ(overlay->texts.size(), 1u);
    EXPECT_EQ(overlay->progressBars.size(), 1u);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(DebuggerTest, AnElementDestroyedElsewhereIsBuiltAgain) {
    overlay->DrawText("t", Rect(0, 0, 10, 10), Anchors::TopLeft, "one", Color::white(), 10,
                      FontStyle::Normal);
    // Destroys the text behind the overlay's back, so its list still holds an entry whose object
    // is gone. The next draw must replace that dead entry, as a second one beside it would make
    // the size 2.
    engine::DestroyImmediate(&overlay->texts[0]->sceneObject());
    overlay->DrawText("t", Rect(0, 0, 10, 10), Anchors::TopLeft, "two", Color::white(), 10,
                      FontStyle::Normal);
    ASSERT_EQ(overlay->texts.size(), 1u);
    EXPECT_EQ(overlay->texts[0]->text, "two");
    overlay->RemoveText("t");
    EXPECT_TRUE(overlay->texts.empty());
}

// Without a template there is nothing to copy, so the draw throws. The list must stay empty
// afterwards, or later draws would find a bar that was never built.
TEST_F(DebuggerTest, ProgressWithoutATemplateFailsTheCall) {
    overlay->progressPrefab = nullptr;
    EXPECT_THROW(overlay->DrawProgress("x", Rect(0, 0, 10, 10), Anchors::TopLeft, 0, 1, true),
                 engine::MissingReference);
    EXPECT_TRUE(overlay->progressBars.empty());
}

TEST(DebuggerTypesTest, RegistersTheOverlayTypesAndAnchorNames) {
    RegisterDebuggerTypes();
    for (const char* name : {"QXDebuggerCanvas", "QXDebuggerProgress"}) {
        const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->isComponent);
    }
    const auto& e = engine::EnumInfoOf<Anchors>();
    ASSERT_NE(e.ValueOf("BottomRight"), nullptr);
    // The anchors are numbered row by row from the top left, three to a row: Middle is 1 * 3 + 1 =
    // 4 and BottomRight 2 * 3 + 2 = 8.
    EXPECT_EQ(*e.ValueOf("BottomRight"), 8);
    EXPECT_EQ(*e.NameOf(4), "Middle");
}

}  // namespace
