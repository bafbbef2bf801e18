/*
 * Drives the joystick and the swerve control with pointer events and checks what they raise on the
 * event bus. Handlers on the bus copy each hold start, move and finish into a list, in the order
 * they arrive. Some tests send input through the UI event system, others call the pointer methods
 * directly, which leaves out hit testing and frames. A control must be initialised before it gets
 * input, by the InputManager or by the test itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"
#include "services/input/InputManager.h"
#include "services/input/InputTypes.h"
#include "services/input/Joystick.h"
#include "services/input/SwerveInput.h"
#include "support/TestWorld.h"

using Tandrix::InputSystem::Joystick;
using namespace Tandrix::Managers::Events;

namespace {

// Holds a copy of the vector, because the record handed to a handler is valid only during the
// call.
struct Raised {
    char kind;  // 'S' start, 'M' stationary (move), 'F' finish
    float x, y, z;
};
// Free functions serve as handlers and cannot reach the fixture, so they go through this pointer.
// It is null outside a test's lifetime.
std::vector<Raised>* g_raised = nullptr;
void Record(char k, Vector3Args* a) {
    if (g_raised) g_raised->push_back({k, a->x, a->y, a->z});
}
void OnStart(Vector3Args* a) { Record('S', a); }
void OnMove(Vector3Args* a) { Record('M', a); }
void OnFinish(Vector3Args* a) { Record('F', a); }

// A full-screen input area on a 1000 x 500 screen, canvas units equal to pixels.
class InputTest : public test::WorldTest {
protected:
    InputTest() {
        engine::RegisterUiTypes();
        Tandrix::RegisterFrameworkTypes();
        RegisterInputTypes();
        engine::Screen::SetResolution(1000, 500);
        auto* root = Make("Root")->AddComponent<Tandrix::Managers::MainManager>();
        // The root is switched off before the first frame and given a bus by hand, so events can
        // flow without the full manager start-up.
        root->SetEnabled(false);
        root->eventManager = std::make_unique<EventManager>();
        root->eventManager->Initialize();
        EventManager& bus = *root->eventManager;
        bus.Register(EventTypes::OnHoldStart, EventHandler::Of(&OnStart));
        bus.Register(EventTypes::OnHoldFinish, EventHandler::Of(&OnFinish));
        bus.RegisterOnStationary(EventHandler::Of(&OnMove));
        g_raised = &raised;

        engine::SceneObject* canvas = Make("Canvas");
        auto* c = canvas->AddComponent<engine::Canvas>();
        c->scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
        area = engine::SceneObject::Create("Area", &canvas->transform());
        auto* rt = area->AddComponent<engine::RectTransform>();
        // Anchors from corner to corner with no extra size make the area fill its parent, 1000 x
        // 500.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        // Starts switched off, so that a test can see the control turn it on.
        area->AddComponent<engine::Image>()->raycastTarget = false;
    }
    ~InputTest() override { g_raised = nullptr; }

    // Builds the base under the area and the knob under the base, so the knob's position is
    // relative to the base. Initialize is left to the caller, who may still change fields such as
    // handlerRange first.
    Joystick* MakeJoystick(bool animated, bool showGraphics = true) {
        auto* j = area->AddComponent<Joystick>();
        engine::SceneObject* base = engine::SceneObject::Create("Base", &area->transform());
        base->AddComponent<engine::RectTransform>();
        j->background = base->AddComponent<engine::CanvasGroup>();
        engine::SceneObject* knob = engine::SceneObject::Create("Knob", &base->transform());
        knob->AddComponent<engine::RectTransform>();
        j->handler = &knob->transform();
        j->animated = animated;
        j->showGraphics = showGraphics;
        j->showDuration = 0.5f;
        j->moveable = true;
        return j;
    }
    static engine::PointerEventData At(float x, float y) {
        engine::PointerEventData e;
        e.position = {x, y};
        return e;
    }

    std::vector<Raised> raised;
    engine::SceneObject* area = nullptr;
};

}  // namespace

TEST_F(InputTest, ManagerSwitchesTheControlOnAndPointerEventsReachIt) {
    auto* manager = Make("Input")->AddComponent<InputManager>();
    Joystick* j = MakeJoystick(false);
    manager->controlSystem = j;
    Frames(1);
    manager->Initialize();
    // Starting the manager is enough to switch on the control it refers to, with no call on the
    // joystick itself.
    EXPECT_TRUE(j->inputArea->raycastTarget);
    EXPECT_FLOAT_EQ(j->rectSize.x, 1000.0f);
    auto& ui = world.GetSystem<engine::EventSystem>();
    // The three actions are submitted before a single frame, so they must be queued and delivered
    // in order, with none merged or lost.
    ui.SubmitPointer(engine::PointerAction::Press, {500, 250});
    ui.SubmitPointer(engine::PointerAction::Move, {530, 250});
    ui.SubmitPointer(engine::PointerAction::Release, {530, 250});
    Frames(1);
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[0].kind, 'S');
    EXPECT_EQ(raised[1].kind, 'M');
    // The pointer moved 30 pixels from the press, and 75 is the knob's range: 30 / 75 = 0.4.
    EXPECT_FLOAT_EQ(raised[1].x, 30.0f / 75.0f);
    EXPECT_EQ(raised[2].kind, 'F');

    j->SetInput(false);
    EXPECT_FALSE(j->inputArea->raycastTarget);
    EXPECT_FALSE(j->background->sceneObject().activeSelf());
}

TEST_F(InputTest, JoystickClampsTheKnobAndPullsTheBaseAlong) {
    Joystick* j = MakeJoystick(false);
    j->Initialize();
    auto press = At(200, 100);
    j->OnPointerDown(press);
    // The base sits under the press, in coordinates from the area's centre.
    EXPECT_FLOAT_EQ(j->background->transform().localPosition().x, 200.0f - 500.0f);
    EXPECT_TRUE(j->background->sceneObject().activeSelf());

    // The base starts at 200 - 500 = -300. A drag to 275 is 75 away, giving axis 1 with the base
    // still. 250 gives 50 / 75. At 400 the pointer is 200 away, so the base moves until it is 75
    // behind, at 325, which is -175 from the centre.
    struct Step {
        float x, y;
        float axisX, baseX;  // after the drag
    };
    // Exactly handlerRange away does not move the base; farther drags it along.
    for (Step s : {Step{275, 100, 1.0f, -300.0f}, Step{250, 100, 50.0f / 75.0f, -300.0f},
                   Step{400, 100, 1.0f, 400.0f - 75.0f - 500.0f}}) {
        auto e = At(s.x, s.y);
        j->OnDrag(e);
        EXPECT_FLOAT_EQ(raised.back().x, s.axisX) << s.x;
        EXPECT_FLOAT_EQ(j->background->transform().localPosition().x, s.baseX) << s.x;
    }
    auto up = At(400, 100);
    j->OnPointerUp(up);
    EXPECT_EQ(raised.back().kind, 'F');
    // The finish event reports a zero axis even though the knob was at full deflection.
    EXPECT_FLOAT_EQ(raised.back().x, 0.0f);
    EXPECT_FALSE(j->background->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(j->handler->localPosition().x, 75.0f);  // the knob keeps its place while hidden
}

TEST_F(InputTest, JoystickWithZeroRangeOrNoGraphics) {
    Joystick* j = MakeJoystick(false, false);
    // With no range there is nothing to divide by, so the axis has to come out as 0 and not as NaN
    // or infinity.
    j->handlerRange = 0.0f;
    j->Initialize();
    // Without graphics the base is made transparent and its object stays active through press and
    // release.
    EXPECT_FLOAT_EQ(j->background->alpha, 0.0f);
    auto press = At(200, 100), drag = At(260, 140);
    j->OnPointerDown(press);
    j->OnDrag(drag);
    j->OnPointerUp(drag);
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_FLOAT_EQ(raised[1].x, 0.0f);
    EXPECT_FLOAT_EQ(raised[1].y, 0.0f);
    EXPECT_TRUE(j->background->sceneObject().activeSelf());  // never hidden or shown
}

TEST_F(InputTest, AnimatedShowInterruptsAHideWhereItIs) {
    Joystick* j = MakeJoystick(true);
    j->Initialize();
    // An animated joystick starts out hidden at scale 0 and grows when shown.
    EXPECT_FLOAT_EQ(j->background->transform().localScale().x, 0.0f);
    engine::Time::SetTimeScale(0.0f);  // the animation runs on real time
    j->SetJoystickVisibility(true);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(j->background->alpha, 1.0f);
    EXPECT_FLOAT_EQ(j->background->transform().localScale().x, 1.0f);
    j->SetJoystickVisibility(false);
    // 0.2 s into a hide of 0.5 s, so the alpha is somewhere between 1 and 0.
    Seconds(0.2f);
    const float partWay = j->background->alpha;
    EXPECT_GT(partWay, 0.0f);
    EXPECT_LT(partWay, 1.0f);
    j->SetJoystickVisibility(true);
    Frames(1);
    // The new show must continue from the alpha the hide had reached. Starting again from 0 would
    // make the joystick flicker.
    EXPECT_GE(j->background->alpha, partWay);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(j->background->alpha, 1.0f);
}

TEST_F(InputTest, SwerveMeasuresDragStepsInScreenWidths) {
    auto* s = area->AddComponent<SwerveInput>();
    s->sensitivity = 1.0f;
    s->Initialize();
    s->SetInput(true);
    EXPECT_TRUE(s->inputArea->raycastTarget);

    // A press with no drag: start and finish only, both at rest.
    auto p = At(100, 100);
    s->OnPointerDown(p);
    s->OnPointerUp(p);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_FLOAT_EQ(raised[0].x, 0.0f);
    EXPECT_FLOAT_EQ(raised[1].x, 0.0f);

    raised.clear();
    auto start = At(0, 100);
    s->OnPointerDown(start);
    float sum = 0;
    // The steps are 100, 300 and 600 pixels, or 0.1, 0.3 and 0.6 of the width. Each is measured
    // from the previous position, so together they make 1.
    for (float x : {100.0f, 400.0f, 1000.0f}) {
        auto e = At(x, 120);
        s->OnDrag(e);
        sum += raised.back().x;
    }
    EXPECT_FLOAT_EQ(sum, 1.0f);
    // The vertical step is also divided by the width: 20 / 1000 = 0.02, where the height of 500
    // would give 0.04. Index 0 holds the start event, so the first move is at 1.
    EXPECT_FLOAT_EQ(raised[1].y, 20.0f / 1000.0f);  // the first step measures from the press
}
