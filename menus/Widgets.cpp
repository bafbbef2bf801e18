/*
 * Implements the small widgets of the menus: a punching button, a sliding toggle, a counting text,
 * a safe-area fitter and a frame-rate display. The first three each keep the handle of their tween
 * and kill it before starting another, so a single tween drives each value. Their tweens run on
 * unscaled time and keep moving while the game is paused. The last two use no tweens and work from
 * the engine's screen and time values.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <limits>
#include <string>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "menus/FPSText.h"
#include "menus/IncrementText.h"
#include "menus/QXButton.h"
#include "menus/QXToggle.h"
#include "menus/SafeArea.h"
#include "services/Feedback.h"

// ---- QXButton ----------------------------------------------------------------------------------

void QXButton::Reflect(engine::FieldVisitor& v) {
    v.Field("punch", punch);
    v.Field("duration", duration);
    v.Field("vibrato", vibrato);
}

void QXButton::Awake() {
    if (auto* button = sceneObject().GetComponent<engine::Button>())
        button->onClick.AddListener([self = engine::Ref<QXButton>(this)] {
            if (QXButton* b = self.get()) b->OnClick();
        });
}

void QXButton::OnClick() {
    Feedback::Sound(Tandrix::Managers::AudioID::Click);
    // Completing the old punch brings the scale back to rest first; a punch started from a
    // half-swollen button would take that size as its base and leave the button there.
    punchTween.Kill(true);
    punchTween = engine::Tween::PunchScale(transform(), engine::Vector3(punch, punch, punch), duration, vibrato, 1.0f)
                     .SetUpdate(true);
}

// ---- QXToggle ----------------------------------------------------------------------------------

void QXToggle::Reflect(engine::FieldVisitor& v) {
    v.Field("value", value);
    v.Field("icon", icon);
    v.Field("activeSprite", activeSprite);
    v.Field("passiveSprite", passiveSprite);
    v.Field("disablePosition", disablePosition);
    v.Field("enabledPosition", enabledPosition);
    v.Field("transitionDuration", transitionDuration);
    v.Field("ease", ease);
    v.Field("onColor", onColor);
    v.Field("offColor", offColor);
}

void QXToggle::ShowSprite() {
    // Reads value, so callers must set value before calling. The knob image is required, while the
    // track image below is optional.
    icon->sprite = value ? activeSprite : passiveSprite;
    if (auto* track = GetComponent<engine::Image>()) track->color = value ? onColor : offColor;
}

void QXToggle::Setup(bool isEnabled, std::function<void(bool)> callback) {
    value = isEnabled;
    ShowSprite();
    // A slide still running would go on writing its own positions over the one set on the next
    // line.
    transition.Kill(false);
    icon->rectTransform().SetAnchoredPosition(value ? enabledPosition : disablePosition);
    // Stored but not called: Setup shows a known state and does not report it as a change by the
    // player.
    onValueChanged = std::move(callback);
}

void QXToggle::MoveKnob(engine::Vector2 position) {
    transition.Kill(false);
    // The tween works on its own reference to the knob and reads the position from it, so a flip
    // in mid-slide turns the knob back from where it is.
    engine::Ref<engine::Image> knob = icon;
    transition = engine::Tween::To(
                     [knob] { return knob->rectTransform().anchoredPosition(); },
                     [knob](engine::Vector2 p) { knob->rectTransform().SetAnchoredPosition(p); }, position,
                     transitionDuration)
                     .SetEase(ease)
                     .SetUpdate(true)
                     .SetTarget(icon.get());
}

// The press changes nothing; the flip waits for the release.
void QXToggle::OnPointerDown(engine::PointerEventData&) {}

void QXToggle::OnPointerUp(engine::PointerEventData&) {
    value = !value;
    ShowSprite();
    MoveKnob(value ? enabledPosition : disablePosition);
    // The callback is optional. It runs while the knob is still sliding, with value already
    // flipped.
    if (onValueChanged) onValueChanged(value);
    // After the change: switching the sound on is heard, switching it off is not.
    Feedback::Sound(Tandrix::Managers::AudioID::Click);
}

// ---- IncrementText -----------------------------------------------------------------------------

void IncrementText::Reflect(engine::FieldVisitor& v) {
    v.Field("myText", myText);
    v.Field("duration", duration);
    v.Field("ease", ease);
    v.Field("before", before);
    v.Field("after", after);
}

namespace {
// Truncation toward zero, kept inside the 32-bit range so that a huge value cannot overflow.
long long TruncatedForText(float x) {
    // Converting NaN to an integer is undefined, and NaN would pass both range comparisons below,
    // so it is caught first.
    if (std::isnan(x)) return 0;
    const double t = std::trunc(static_cast<double>(x));
    // The limits are held as doubles because a float cannot represent 2147483647 exactly.
    constexpr double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
    // For example 12.9 gives 12, -3.7 gives -3 and 3000000000 gives 2147483647.
    return static_cast<long long>(t < lo ? lo : (t > hi ? hi : t));
}
}  // namespace

void IncrementText::SetValue(float from, float to) {
    // Drops the old count where it stands; the new one starts at the given from value, not at the
    // number on screen.
    incrementTween.Kill(false);
    // The running value lives on the heap because the getter and setter share it and both outlive
    // this call.
    auto current = std::make_shared<float>(from);
    engine::Ref<engine::Text> label = myText;
    // Copied for the life of the tween: changing before or after during a count shows only from
    // the next SetValue.
    std::string pre = before, post = after;
    incrementTween = engine::Tween::To([current] { return *current; },
                                       [current, label, pre, post](float x) {
                                           *current = x;
                                           label->text = pre + std::to_string(TruncatedForText(x)) + post;
                                       },
                                       to, duration)
                         .SetEase(ease)
                         .SetUpdate(true)
                         .SetTarget(this);
}

// ---- SafeArea ----------------------------------------------------------------------------------

void SafeArea::AnchorsFor(engine::Rect area, float screenWidth, float screenHeight, engine::Vector2& min,
                          engine::Vector2& max) {
    // Written as negated comparisons so that a NaN size is caught too, along with zero and
    // negative ones; this also keeps the divisions below from dividing by zero.
    if (!(screenWidth > 0.0f) || !(screenHeight > 0.0f)) {
        min = engine::Vector2(0.0f, 0.0f);
        max = engine::Vector2(1.0f, 1.0f);
        return;
    }
    // Anchors are fractions of the screen. On a 1000 by 2000 screen, an area at (0, 100) sized
    // 1000 by 1800 gives min (0, 0.05) and max (1, 0.95).
    min = engine::Vector2(area.x / screenWidth, area.y / screenHeight);
    max = engine::Vector2((area.x + area.width) / screenWidth, (area.y + area.height) / screenHeight);
}

void SafeArea::Start() {
    rectTransform = sceneObject().GetComponent<engine::RectTransform>();
    safeArea = engine::Screen::safeArea();
    // The area and the screen size must be in the same unit, since AnchorsFor divides one by the
    // other.
    AnchorsFor(safeArea, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
               minAnchor, maxAnchor);
    rectTransform->SetAnchors(minAnchor, maxAnchor);
}

// ---- FPSText -----------------------------------------------------------------------------------

int FPSText::RateFor(float smoothedDeltaTime) {
    // Zero, negative and NaN times all give 0, which also rules out a division by zero.
    if (!(smoothedDeltaTime > 0.0f)) return 0;
    // Rounds up: a smoothed time of 0.016 s is 62.5 frames a second and shows as 63.
    const double rate = std::ceil(1.0 / static_cast<double>(smoothedDeltaTime));
    // The comparison is made before the cast, because converting a double beyond the int range is
    // undefined; a tiny frame time therefore shows the largest int.
    return rate > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(rate);
}

void FPSText::Update() {
    const float frame = engine::Time::deltaTime();
    // Moves the average a tenth of the way to the newest frame, which steadies the number: from
    // 0.020, a frame of 0.030 gives 0.021.
    deltaTime += (frame - deltaTime) * 0.1f;
    // Paused: no frames of game time pass, so there is no rate to show.
    fpsText->text = std::to_string(frame > 0.0f ? RateFor(deltaTime) : 0);
}
