/*
 * Drives buttons, toggles, sliders and filled images with scripted pointer gestures and direct
 * calls, then checks their state and the notifications they send. Gestures take effect while
 * frames run, so Frames comes between a gesture and the checks on it. The point (540, 960) is the
 * centre of elements placed at {0, 0}, which is why most taps go there.
 */
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using uitest::UiTest;

TEST_F(UiTest, ButtonClicksOnlyWhileInteractable) {
    Image* img = ImageAt("ok", {0, 0}, {300, 120});
    auto* button = img->sceneObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // The press is held for a frame so that the pressed state can be observed before the release
    // completes the click.
    ScriptedPointer().Press(540, 960).Wait(1);
    Frames(1);
    EXPECT_TRUE(button->isPressed());
    ScriptedPointer().Release();
    Frames(1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    ScriptedPointer().Tap(540, 960);
    Frames(1);
    // Click() from code obeys the same gate as a tap, so the count stays at 1.
    button->Click();
    EXPECT_EQ(clicks, 1);

    // A panel group above that is not interactable disables it as well.
    button->interactable = true;
    auto* group = canvasObj->AddComponent<CanvasGroup>();
    group->interactable = false;
    ScriptedPointer().Tap(540, 960);
    Frames(1);
    button->Click();
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    ScriptedPointer().Tap(540, 960);
    Frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ToggleFlipsOnClickAndNotifiesOnlyOnChange) {
    Image* box = ImageAt("box", {0, 0}, {100, 100});
    Image* check = ImageAt("check", {0, 0}, {80, 80}, &box->transform());
    check->raycastTarget = false;
    auto* toggle = box->sceneObject().AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Frames(1);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());

    ScriptedPointer().Tap(540, 960);
    Frames(1);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false}));

    toggle->SetIsOn(false);  // no change, no notification
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    EXPECT_EQ(seen.size(), 1u);
    // The silent call above did store true, so this is a real change and adds a second false.
    toggle->SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(UiTest, SliderLimitsRoundsAndNotifies) {
    RectTransform* track = Element("track", nullptr, {0, 0}, {1000, 40});
    track->sceneObject().AddComponent<Image>();
    auto* slider = track->sceneObject().AddComponent<Slider>();
    RectTransform* fill = Element("fill", track ? &track->transform() : nullptr, {0, 0}, {0, 0});
    slider->fillRect = fill;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    slider->SetMaxValue(10);
    slider->SetValue(25);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->SetValue(10);  // unchanged: no notification
    // The fill follows a silent change too: 4 on a range of 0 to 10 gives anchor 0.4.
    slider->SetValueWithoutNotify(4);
    EXPECT_EQ(seen, (std::vector<float>{10}));
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.4f);

    // Lowering the maximum re-limits the value and notifies.
    slider->SetMaxValue(3);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    EXPECT_EQ(seen, (std::vector<float>{10, 3}));

    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(2.5f);
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);  // half to even
    // NaN compares false with both limits, so a plain clamp would let it through; the slider takes
    // it as 0.
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);

    // Pressing and dragging along the track: the fill's parent is the track.
    seen.clear();
    // The track is 1000 wide around 540, so it starts at x = 40. 250 along is 2.5, rounded to 2;
    // 900 along is 9; x = 2000 is past the end and gives 10.
    ScriptedPointer().Press(40 + 250, 960).Wait(1).DragTo(40 + 900, 960).Wait(1).DragTo(2000, 960).Release();
    Frames(3);
    EXPECT_EQ(seen, (std::vector<float>{2, 9, 10}));
}

TEST_F(UiTest, ImageFillAmountStaysInRange) {
    Image* bar = ImageAt("bar", {0, 0}, {300, 40});
    bar->type = Image::Type::Filled;
    // The first element fixes the pair type for the bare braces after it.
    for (auto [in, out] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}}) {
        bar->SetFillAmount(in);
        EXPECT_FLOAT_EQ(bar->fillAmount(), out) << in;
    }
}
