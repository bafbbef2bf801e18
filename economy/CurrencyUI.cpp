#include "economy/CurrencyUI.h"

#include <charconv>
#include <limits>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

void CurrencyUI::Reflect(engine::FieldVisitor& v) {
    v.Field("currencyAmountText", currencyAmountText);
    v.Field("currencyImage", currencyImage);
    v.Field("flyCurrencyTargetTransform", flyCurrencyTargetTransform);
    v.Field("punch", punch);
    v.Field("punchDuration", punchDuration);
    v.Field("vibrato", vibrato);
    v.Field("punchAnimationParent", punchAnimationParent);
    v.Field("currencySign", currencySign);
    v.Field("currencyAmount", currencyAmount);
}

void CurrencyUI::Initialize(const engine::Sprite* currencyIcon, const std::string& sign, int32_t amount) {
    if (currencyImage.WasAssigned()) currencyImage->sprite = currencyIcon;
    currencySign = sign;
    SetCurrency(amount);
}

void CurrencyUI::SetCurrency(int32_t nextAmount) {
    if (nextAmount != currencyAmount) Punch();
    currencyAmount = nextAmount;
    WriteText();
}

void CurrencyUI::SetCurrencyIncremental(int32_t nextAmount) {
    if (incrementRoutine) StopCoroutine(incrementRoutine);
    Punch();
    incrementRoutine = StartCoroutine(MoneyChangeRoutine(nextAmount));
}

engine::Routine CurrencyUI::MoneyChangeRoutine(int32_t nextAmount) {
    float t = 0;
    while (t < 1.0f) {
        // The share of the remaining gap grows each frame, so the count eases in towards the
        // target and never passes it.
        float shown = static_cast<float>(currencyAmount);
        float value = engine::Mathf::Clamp01(t) * (static_cast<float>(nextAmount) - shown) + shown;
        // Within the 32-bit range the value is between the shown amount and the target, but
        // float rounding at the extremes must not become an out-of-range conversion.
        if (value >= 2147483647.0f)
            currencyAmount = std::numeric_limits<int32_t>::max();
        else if (value <= -2147483648.0f)
            currencyAmount = std::numeric_limits<int32_t>::min();
        else
            currencyAmount = static_cast<int32_t>(value);
        WriteText();
        t += engine::Time::deltaTime() * 2.0f;
        co_await engine::NextFrame{};
    }
    incrementRoutine = {};
    SetCurrency(nextAmount);
}

engine::Transform& CurrencyUI::PunchTarget() {
    return punchAnimationParent.WasAssigned() ? *punchAnimationParent : transform();
}

void CurrencyUI::Punch() {
    punchTween.Kill(true);
    punchTween = engine::Tween::PunchScale(PunchTarget(), engine::Vector3{punch, punch, punch}, punchDuration,
                                           vibrato, 1.0f);
}

void CurrencyUI::WriteText() {
    if (!currencyAmountText.WasAssigned()) return;
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, currencyAmount);
    (void)ec;
    std::string& text = currencyAmountText->text;
    // Reuses the label's buffer: counting rewrites it every frame.
    text.assign(digits, end);
    text.append(currencySign);
}
