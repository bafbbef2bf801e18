#pragma once
// One pooled currency drop element: pops in, jumps to the ground nearby, waits, then becomes a
// flying icon or a floating text and goes back to its pool.

#include <cstdint>
#include <vector>

#include "economy/CurrencyDropElement.h"
#include "economy/CurrencyEffects.h"
#include "engine/core/Behaviour.h"
#include "engine/timers/Subscription.h"
#include "engine/tween/TweenHandle.h"

class CurrencyDropElementController : public engine::Behaviour {
public:
    // Visual variants, indexed by CurrencyDropElement value.
    std::vector<engine::Ref<engine::SceneObject>> dropElements;
    engine::TweenHandle scaleTween;
    engine::TweenHandle jumpTween;

    // targetScale is not used: the element always grows to scale 1.
    void GetCurrencyDropElement(CurrencyDropElement currencyDropElement, engine::Vector3 startPosition,
                                float targetScale, int32_t increasingAmount, float currencyEndDelay, bool flyCurrency,
                                int32_t currencyElementId, float jumpPower, float jumpTime);

    // Who plays the follow-up effect: a behaviour implementing CurrencyEffects (the root
    // manager's drop manager when not set, or when it is gone).
    void SetDropManager(engine::Behaviour* manager);

    void Reflect(engine::FieldVisitor& v) override { v.Field("dropElements", dropElements); }

private:
    void SetCurrencyDropElement(CurrencyDropElement currencyDropElement);
    void Finish(int32_t increasingAmount, bool flyCurrency, int32_t currencyElementId);

    CurrencyEffects* Effects() const;

    engine::Ref<engine::Behaviour> manager_;
    engine::Subscription waitTimer_;
};
