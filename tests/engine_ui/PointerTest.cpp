/*
 * Checks which element a pointer event reaches and in what order its handlers hear of it, from
 * scripted and device input. Recorder components append to one shared event list, so a single
 * comparison covers both the receivers and their order. Input is queued first and delivered while
 * frames run, so the frame counts are part of what is tested. The rest covers handlers that throw
 * or destroy their own element, and listener lists that change while being raised.
 */
#include <stdexcept>

#include "UiFixture.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiEvent.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiTest;

namespace {
using Events = std::vector<std::string>;
}

// A full-screen "back" image and a "front" panel over it with a panel group; which one a press
// in the middle reaches depends on the group and the front's state.
TEST_F(UiTest, PressesReachTheTopmostElementThatTakesHits) {
    struct Case {
        const char* name;
        float alpha;
        bool blocks, interactable;
        bool frontActive = true, frontTarget = true, frontEnabled = true;
        Events expect;
    } cases[] = {
        {"plain", 1, true, true, true, true, true, {"front:down"}},
        {"invisible but blocking", 0, true, true, true, true, true, {"front:down"}},
        {"not blocking", 1, false, true, true, true, true, {"back:down"}},
        {"not interactable swallows", 1, true, false, true, true, true, {}},
        {"inactive", 1, true, true, false, true, true, {"back:down"}},
        {"not a raycast target", 1, true, true, true, false, true, {"back:down"}},
        {"graphic disabled", 1, true, true, true, true, false, {"back:down"}},
    };
    for (const Case& c : cases) {
        SceneObject* root = SceneObject::Create(c.name, &canvasObj->transform());
        // Stretched over the canvas, so that the images centred in it lie under the press at the
        // screen centre.
        root->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
        Image* back = ImageAt("back", {0, 0}, {1080, 1920}, &root->transform());
        Record(back);
        RectTransform* panel = Element("panel", &root->transform(), {0, 0}, {500, 500});
        auto* group = panel->sceneObject().AddComponent<CanvasGroup>();
        group->alpha = c.alpha;
        // The group covers the front image but not the back one. Without blocking, the press falls
        // through to the back; with blocking but no interaction, the front still takes the hit and
        // nobody is told.
        group->blocksRaycasts = c.blocks;
        group->interactable = c.interactable;
        Image* front = ImageAt("front", {0, 0}, {200, 200}, &panel->transform());
        Record(front);
        front->raycastTarget = c.frontTarget;
        front->SetEnabled(c.frontEnabled);
        front->sceneObject().SetActive(c.frontActive);

        events.clear();
        ScriptedPointer().Press(kCentre.x, kCentre.y);
        Frames(1);
        // Compared before the release, so that a "down" is the only event a case can hold.
        EXPECT_EQ(events, c.expect) << c.name;
        ScriptedPointer().Release();
        Frames(1);
        // Inactive elements take no hits, so this case's images can't catch the presses of later
        // ones.
        root->SetActive(false);
    }
}

TEST_F(UiTest, GroupThatIgnoresParentsRestoresHits) {
    RectTransform* outer = Element("outer", nullptr, {0, 0}, {600, 600});
    auto* g1 = outer->sceneObject().AddComponent<CanvasGroup>();
    g1->blocksRaycasts = false;
    g1->interactable = false;
    RectTransform* inner = Element("inner", &outer->transform(), {0, 0}, {300, 300});
    // The inner group keeps its defaults, which would allow hits. The outer group still blocks
    // them until the inner one ignores its parents, after which the same tap gets through.
    auto* g2 = inner->sceneObject().AddComponent<CanvasGroup>();
    Record(ImageAt("leaf", {0, 0}, {100, 100}, &inner->transform()));
    ScriptedPointer().Tap(kCentre.x, kCentre.y);
    Frames(1);
    EXPECT_TRUE(events.empty());
    g2->ignoreParentGroups = true;
    ScriptedPointer().Tap(kCentre.x, kCentre.y);
    Frames(1);
    EXPECT_EQ(events, (Events{"leaf:down", "leaf:up", "leaf:click"}));
}

TEST_F(UiTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
    Image* a = ImageAt("a", {0, 0}, {200, 200});
    Image* b = ImageAt("b", {0, 0}, {200, 200});
    Record(a);
    Record(b);
    ScriptedPointer().Tap(kCentre.x, kCentre.y);
    Frames(1);
    // A tap yields down, up and click, so the first event is enough to tell who was hit.
    EXPECT_EQ(events.front(), "b:down");

    // The first sibling is drawn first and so lies underneath, which leaves a on top.
    b->transform().SetAsFirstSibling();
    events.clear();
    ScriptedPointer().Tap(kCentre.x, kCentre.y);
    Frames(1);
    EXPECT_EQ(events.front(), "a:down");

    // A canvas with a higher sorting order covers this one, whatever the creation order.
    SceneObject* popupRoot = Make("Popup");
    auto* popup = popupRoot->AddComponent<Canvas>();
    Image* p = SceneObject::Create("p", &popupRoot->transform())->AddComponent<Image>();
    Record(p);
    // Below the main canvas at first, although it was created later, so a must still get the tap.
    popup->sortingOrder = -5;
    events.clear();
    ScriptedPointer().Tap(kCentre.x, kCentre.y);
    Frames(1);
    EXPECT_EQ(events.front(), "a:down");
    popup->sortingOrder = 5;
    events.clear();
    ScriptedPointer().Tap(kCentre.x, kCentre.y);
    Frames(1);
    EXPECT_EQ(events.front(), "p:down");
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameElement) {
    Record(ImageAt("a", {-300, 0}, {200, 200}));
    Record(ImageAt("b", {300, 0}, {200, 200}));
    // The elements span x = 140 to 340 and 740 to 940. ReleaseAt moves the finger before lifting
    // it, which is why a drag comes ahead of the up; the wait puts both in the second frame.
    ScriptedPointer().Press(240, 960).Wait(1).ReleaseAt(840, 960);
    Frames(2);
    // The release goes to the pressed element; no click anywhere.
    EXPECT_EQ(events, (Events{"a:down", "a:drag", "a:up"}));

    events.clear();
    // Ten pixels of travel stay inside the element, so the click survives a drag.
    ScriptedPointer().Press(240, 960).Wait(1).DragTo(250, 960).Wait(1).Release();
    Frames(3);
    EXPECT_EQ(events, (Events{"a:down", "a:drag", "a:up", "a:click"}));

    // Releasing over empty space clicks nothing.
    events.clear();
    // With no wait between the steps, all three events arrive in the same frame.
    ScriptedPointer().Press(240, 960).ReleaseAt(540, 100);
    Frames(1);
    EXPECT_EQ(events, (Events{"a:down", "a:drag", "a:up"}));
}

TEST_F(UiTest, DragsGoToThePressedElementAndHandlersBubbleUp) {
    // The handler sits on the parent; the graphic that takes the hit is its child.
    RectTransform* stick = Element("stick", nullptr, {-300, 0}, {200, 200});
    // The parent has no graphic of its own, so it hears of the press only because the hit on its
    // child is passed up.
    Recorder* r = Record(stick);
    ImageAt("art", {0, 0}, {200, 200}, &stick->transform());
    Record(ImageAt("other", {300, 0}, {200, 200}));

    // Three steps cover 600 pixels, so the finger passes x = 440, 640 and 840, one per frame. With
    // the press and the release that makes five frames. It ends over "other", whose recorder must
    // stay silent, and so there is no click.
    ScriptedPointer().Press(240, 960).Wait(1).DragTo(840, 960, 3).Wait(1).Release();
    Frames(5);
    EXPECT_EQ(events, (Events{"stick:down", "stick:drag", "stick:drag", "stick:drag", "stick:up"}));
    ASSERT_EQ(r->dragPositions.size(), 3u);
    EXPECT_EQ(r->dragPositions[0], Vector2(440, 960));
    EXPECT_EQ(r->dragPositions[2], Vector2(840, 960));
}

TEST_F(UiTest, ScriptWaitsSpreadStepsOverFrames) {
    Record(ImageAt("a", {0, 0}, {200, 200}));
    // Kept in a variable so that pending() can be asked later. Elsewhere a temporary is enough, as
    // its queued steps are still played after it is gone.
    ScriptedPointer pointer;
    // Down comes in the first frame, nothing in the second, and up with click in the third.
    pointer.Press(540, 960).Wait(2).Release();
    EXPECT_TRUE(events.empty());  // nothing happens inside the call
    Frames(1);
    EXPECT_EQ(events, (Events{"a:down"}));
    Frames(1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(pointer.pending());
    Frames(1);
    EXPECT_EQ(events, (Events{"a:down", "a:up", "a:click"}));
    EXPECT_FALSE(pointer.pending());
    EXPECT_THROW(pointer.DragTo(0, 0, 0), std::invalid_argument);
    EXPECT_THROW(pointer.Wait(-1), std::invalid_argument);
}

TEST_F(UiTest, DeviceMouseAndTouchDriveThePointer) {
    Record(ImageAt("a", {0, 0}, {200, 200}));
    auto& in = world.GetSystem<InputState>();
    in.ScriptPointerDown(0, kCentre);
    // Both changes are queued before a single frame, so a tap shorter than a frame must not be
    // lost.
    in.ScriptPointerUp(0, kCentre);
    Frames(1);
    EXPECT_EQ(events, (Events{"a:down", "a:up", "a:click"}));

    events.clear();
    in.ScriptTouchBegin(3, kCentre);
    Frames(1);
    in.ScriptTouchMove(3, {560, 960});
    Frames(1);
    in.ScriptTouchEnd(3);
    // One frame more than the touch needs, to show that nothing is sent twice after it ends.
    Frames(2);
    EXPECT_EQ(events, (Events{"a:down", "a:drag", "a:up", "a:click"}));
}

namespace {
class Thrower final : public Behaviour, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
};
}  // namespace

TEST_F(UiTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    Image* a = ImageAt("a", {0, 0}, {200, 200});
    // Added ahead of the recorder, so the throw comes first and the recorder still has to get its
    // "down".
    a->sceneObject().AddComponent<Thrower>();
    Record(a);
    ScriptedPointer().Tap(540, 960);
    Frames(1);
    EXPECT_EQ(events, (Events{"a:down", "a:up", "a:click"}));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("OnPointerDown"), std::string::npos);
    EXPECT_NE(log.errors()[0].find("boom"), std::string::npos);
}

TEST_F(UiTest, HandlerThatDestroysItsElementMidSequence) {
    Image* a = ImageAt("a", {0, 0}, {200, 200});
    struct Killer final : Behaviour, IPointerDownHandler {
        // The handler goes away with its object inside its own call, so nothing may touch its
        // members after this statement.
        void OnPointerDown(PointerEventData&) override { DestroyImmediate(&sceneObject()); }
    };
    a->sceneObject().AddComponent<Killer>();
    // The drag and the release are delivered after the pressed element is gone; they must log no
    // error and still end the press.
    ScriptedPointer().Press(540, 960).Wait(1).DragTo(600, 960).Release();
    Frames(3);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_FALSE(Ui().pointerPressed());
}

TEST(UiEventTest, ListenersMayRemoveThemselvesWhileRaised) {
    UiEvent<int> e;
    std::vector<int> seen;
    int self = 0;
    // The id is known only once AddListener returns. The listener captures it by reference and
    // reads it when raised, by which time it is set.
    self = e.AddListener([&](int v) {
        seen.push_back(v);
        e.RemoveListener(self);
    });
    e.AddListener([&](int v) {
        seen.push_back(v * 10);
        e.AddListener([&](int v2) { seen.push_back(v2 * 100); });
    });
    e.Invoke(1);
    // The listener added during this call is not raised until the next one, so no 100 appears.
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));
    // One listener removed itself and one was added, so the count is back at two.
    EXPECT_EQ(e.listenerCount(), 2);
    seen.clear();
    e.Invoke(2);
    // The 200 comes from the listener added during the first call; the one added during this call
    // stays silent again.
    EXPECT_EQ(seen, (std::vector<int>{20, 200}));
    e.RemoveAllListeners();
    EXPECT_EQ(e.listenerCount(), 0);
}

TEST_F(UiTest, HitsFollowRotationAndScale) {
    Image* diamond = ImageAt("diamond", {0, 0}, {200, 200});
    // Turned by 45 degrees, the square reaches 100 * 1.414 = 141 straight up, so 140 is a hit. The
    // point (90, 90) lies 127 from the centre in the direction of a side that is now only 100
    // away, so it misses.
    diamond->transform().SetLocalRotation(Quaternion::Euler(0, 0, 45));
    Record(diamond);
    struct Case {
        Vector2 p;
        bool hit;
    } cases[] = {
        {{540, 960}, true},
        {{540, 960 + 140}, true},       // along the diagonal, inside the turned square
        {{540 + 90, 960 + 90}, false},  // the corner of the unturned square
    };
    for (const Case& c : cases) {
        events.clear();
        ScriptedPointer().Tap(c.p.x, c.p.y);
        Frames(1);
        EXPECT_EQ(!events.empty(), c.hit) << c.p.x << "," << c.p.y;
    }
    // Scaled to nothing (a hidden joystick base, say) takes no hits.
    diamond->transform().SetLocalScale({0, 0, 1});
    events.clear();
    ScriptedPointer().Tap(540, 960);
    Frames(1);
    EXPECT_TRUE(events.empty());
}
