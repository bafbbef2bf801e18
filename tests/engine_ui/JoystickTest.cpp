/*
 * Drives a floating joystick with scripted presses and drags, then checks its axes, the place of
 * its art and when that art is shown. The fixture builds a touch area, a background under it and a
 * knob under the background, and hands the last two to the stick. Pointer steps take effect only
 * when a frame runs, so Press and Drag each queue one step and run one frame before a test reads
 * the stick.
 */
#include "UiFixture.h"
#include "engine/ui/FloatingJoystick.h"

using namespace engine;
using uitest::UiTest;

namespace {

class JoystickTest : public UiTest {
protected:
    JoystickTest() {
        // The touch area covers the lower half of the screen.
        area = ImageAt("area", {0, 0}, {0, 0});
        area->rectTransform().SetAnchors({0, 0}, {1, 0.5f});
        // A fully transparent area still takes the presses; only the background and knob are there
        // to be seen.
        area->color = Color::clear();
        RectTransform* bg = Element("bg", &area->transform(), {0, 0}, {200, 200});
        // The art is kept out of hit testing, as is the knob below, so it can't come between the
        // finger and the touch area.
        bg->sceneObject().AddComponent<Image>()->raycastTarget = false;
        RectTransform* knob = Element("knob", &bg->transform(), {0, 0}, {80, 80});
        knob->sceneObject().AddComponent<Image>()->raycastTarget = false;
        stick = area->sceneObject().AddComponent<FloatingJoystick>();
        stick->background = bg;
        stick->handle = knob;
        // The stick gets its background and handle before this first frame, after which the first
        // test expects the background to be hidden.
        Frames(1);
    }
    void Press(float x, float y) {
        ScriptedPointer().Press(x, y);
        Frames(1);
    }
    void Drag(float x, float y) {
        ScriptedPointer().DragTo(x, y);
        Frames(1);
    }
    RectTransform& Bg() { return *stick->background; }
    RectTransform& Knob() { return *stick->handle; }

    Image* area = nullptr;
    FloatingJoystick* stick = nullptr;
};

}  // namespace

TEST_F(JoystickTest, AppearsUnderThePressAndHidesOnRelease) {
    EXPECT_FALSE(Bg().sceneObject().activeSelf());
    Press(300, 400);
    EXPECT_TRUE(Bg().sceneObject().activeSelf());
    EXPECT_EQ(Bg().transform().position(), Vector3(300, 400, 0));
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));

    // A second press elsewhere brings it there.
    ScriptedPointer().Release().Press(700, 200);
    Frames(1);
    EXPECT_EQ(Bg().transform().position(), Vector3(700, 200, 0));

    ScriptedPointer().Release();
    Frames(1);
    EXPECT_FALSE(Bg().sceneObject().activeSelf());
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_EQ(Knob().anchoredPosition(), Vector2(0, 0));

    // Outside the touch area nothing appears.
    Press(540, 1500);
    // The area ends at half the 1920 pixel height, so y = 1500 lies above its top edge at 960.
    EXPECT_FALSE(Bg().sceneObject().activeSelf());
    EXPECT_FALSE(stick->isHeld());
}

TEST_F(JoystickTest, AxesAreRadiiFromTheCentreClampedAndDeadZoned) {
    stick->deadZone = 0.2f;
    stick->handleRange = 0.5f;
    // The background is 200 wide, so its radius is 100 pixels at this scale. A finger 60 below the
    // press gives -0.6, and one 10 to the side gives 0.1, which the 0.2 dead zone turns into zero.
    // Values beyond the dead zone are not rescaled: 50 pixels still read 0.5.
    Press(300, 400);
    struct Case {
        Vector2 finger;
        Vector2 axes;
    } cases[] = {
        {{350, 400}, {0.5f, 0}},
        {{300, 340}, {0, -0.6f}},
        {{310, 400}, {0, 0}},  // inside the dead zone
        {{600, 400}, {1, 0}},  // clamped to the range
        {{400, 500}, {0.70710678f, 0.70710678f}},
        {{0, 100}, {-0.70710678f, -0.70710678f}},
    };
    for (const Case& c : cases) {
        // The finger stays down through all the cases, so each position is measured from the press
        // at (300, 400) and not from the case before.
        Drag(c.finger.x, c.finger.y);
        EXPECT_NEAR(stick->Horizontal(), c.axes.x, 1e-5f) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(stick->Vertical(), c.axes.y, 1e-5f) << c.finger.x << "," << c.finger.y;
        // The knob travels handleRange background radii at full deflection.
        EXPECT_NEAR(Knob().anchoredPosition().x, c.axes.x * 100 * 0.5f, 1e-3f);
        EXPECT_NEAR(Knob().anchoredPosition().y, c.axes.y * 100 * 0.5f, 1e-3f);
    }
    ScriptedPointer().Release();
    Frames(1);
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

TEST_F(JoystickTest, AxesScaleWithTheCanvas) {
    // On a half-size screen the background is 100 pixels wide: 25 pixels is half a radius.
    Screen::SetResolution(540, 960);
    Frames(1);
    Press(150, 200);
    Drag(175, 200);
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
}

TEST_F(JoystickTest, AxisOptionsAndExternalInput) {
    stick->axisOptions = FloatingJoystick::AxisOptions::Horizontal;
    Press(300, 400);
    // The finger is 50 across and 100 up, about 112 from the centre. Expecting 0.5 means the
    // vertical part is dropped before clamping; clamping first would give about 0.45.
    Drag(350, 500);
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_EQ(stick->Vertical(), 0.0f);
    ScriptedPointer().Release();
    Frames(1);

    // Keys feed the same axes while no finger is down; a finger overrides them.
    stick->SetExternalInput({1, 1});
    EXPECT_NEAR(stick->Direction().magnitude(), 1.0f, 1e-5f);
    stick->SetExternalInput({-3, 0});
    EXPECT_EQ(stick->Direction(), Vector2(-1, 0));
    Press(300, 400);
    // The finger rests on its own centre, so zero wins over the stored key input, which comes back
    // after the release below.
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    ScriptedPointer().Release();
    Frames(1);
    EXPECT_EQ(stick->Direction(), Vector2(-1, 0));

    // Disabling the stick mid-press lets go of it.
    stick->SetExternalInput({});
    Press(300, 400);
    Drag(400, 400);
    EXPECT_GT(stick->Horizontal(), 0.9f);
    stick->SetEnabled(false);
    // No frame runs after disabling, so the reset has to happen inside SetEnabled itself.
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_FALSE(Bg().sceneObject().activeSelf());
}
