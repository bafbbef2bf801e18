#pragma once
// One on-screen currency counter: the amount followed by the currency's sign, with a punch of
// its visual root whenever the amount changes. Counting and punching run on game time.

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class CurrencyUI : public engine::Behaviour {
public:
    engine::Ref<engine::Text> currencyAmountText;
    engine::Ref<engine::Image> currencyImage;
    engine::Ref<engine::Transform> flyCurrencyTargetTransform;
    float punch = 0.2f;
    float punchDuration = 0.5f;
    int32_t vibrato = 6;
    // Punched; the counter's own transform when not authored.
    engine::Ref<engine::Transform> punchAnimationParent;
    std::string currencySign;
    int32_t currencyAmount = 0;
    engine::Coroutine incrementRoutine;
    engine::TweenHandle punchTween;

    void Initialize(const engine::Sprite* currencyIcon, const std::string& sign, int32_t amount);
    // Shows the amount at once (punching when it differs from the shown one).
    void SetCurrency(int32_t nextAmount);
    // Counts from the shown amount to nextAmount over about half a second, with a fresh punch.
    void SetCurrencyIncremental(int32_t nextAmount);
    engine::Routine MoneyChangeRoutine(int32_t nextAmount);

    void Reflect(engine::FieldVisitor& v) override;

private:
    void Punch();
    void WriteText();
    engine::Transform& PunchTarget();
};
