/*
 * Plays one drop from pop-in to payout. GetCurrencyDropElement starts the scale and jump tweens,
 * the end of the jump starts a timer, and the timer calls Finish, which hands the reward to a
 * CurrencyEffects and deactivates the element. The amount, currency id and flyCurrency travel by
 * value through the callbacks, so they belong to that one drop. The tweens and the timer are
 * members so that the next drop can cancel what is left of the last.
 */
#include "economy/CurrencyDropElementController.h"

#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/core/WorldAccess.h"
#include "engine/timers/Timers.h"
#include "engine/tween/Tween.h"
#include "framework/managers/MainManager.h"

void CurrencyDropElementController::SetDropManager(engine::Behaviour* manager) { manager_ = manager; }

CurrencyEffects* CurrencyDropElementController::Effects() const {
    // A manager that was set wins if it implements CurrencyEffects; an empty reference or another
    // type falls through to the root manager.
    if (auto* own = dynamic_cast<CurrencyEffects*>(manager_.get())) return own;
    if (!engine::CurrentWorldOrNull()) return nullptr;
    auto* root = Tandrix::Managers::MainManager::Existing();
    return root ? root->CurrencyDropManager().As<CurrencyEffects>() : nullptr;
}

void CurrencyDropElementController::SetCurrencyDropElement(CurrencyDropElement currencyDropElement) {
    const size_t kind = static_cast<size_t>(currencyDropElement);
    // A value beyond the end of the list switches all variants off.
    for (size_t i = 0; i < dropElements.size(); ++i)
        if (engine::SceneObject* variant = dropElements[i].get()) variant->SetActive(i == kind);
}

void CurrencyDropElementController::GetCurrencyDropElement(CurrencyDropElement currencyDropElement,
                                                           engine::Vector3 startPosition, float /*targetScale*/,
                                                           int32_t increasingAmount, float currencyEndDelay,
                                                           bool flyCurrency, int32_t currencyElementId,
                                                           float jumpPower, float jumpTime) {
    // A new drop replaces the previous one: its tweens snap to their end without their
    // completions, and a wait still pending from it must not credit as well.
    scaleTween.Kill(true);
    jumpTween.Kill(true);
    waitTimer_.Dispose();

    SetCurrencyDropElement(currencyDropElement);
    engine::Transform& t = transform();
    // Starting from zero gives the pop-in its full range, whatever size the previous drop left on
    // this pooled element.
    t.SetLocalScale(engine::Vector3::zero());
    t.SetPosition(startPosition);
    t.SetEulerAngles(engine::Vector3{0, engine::Random::Range(0.0f, 170.0f), 0});

    scaleTween = engine::Tween::Scale(t, engine::Vector3::one(), 0.1f).SetEase(engine::Ease::OutSine);
    float rx = engine::Random::Range(-1.5f, 1.5f);
    float rz = engine::Random::Range(-1.5f, 1.5f);
    // The landing point is up to 1.5 units away on x and on z, and at height 0 whatever height the
    // drop started from.
    engine::Vector3 landing{startPosition.x + rx, 0.0f, startPosition.z + rz};
    // The callbacks check this reference instead of capturing a bare pointer, so a tween or timer
    // that outlives the element does nothing.
    engine::Ref<CurrencyDropElementController> self(this);
    jumpTween = engine::Tween::Jump(t, landing, jumpPower, 1, jumpTime)
                    .OnComplete([self, currencyEndDelay, increasingAmount, flyCurrency, currencyElementId] {
                        CurrencyDropElementController* c = self.get();
                        if (!c) return;
                        // Tied to the behaviour: an element disabled while it waits (the pool's
                        // reset at a level's end) credits nothing.
                        c->waitTimer_ = engine::Timers::Timer(currencyEndDelay)
                                            .Subscribe([self, increasingAmount, flyCurrency, currencyElementId] {
                                                if (auto* x = self.get())
                                                    x->Finish(increasingAmount, flyCurrency, currencyElementId);
                                            })
                                            .AddTo(*c);
                    });
}

void CurrencyDropElementController::Finish(int32_t increasingAmount, bool flyCurrency, int32_t currencyElementId) {
    engine::Vector3 position = transform().position();
    CurrencyEffects* manager = Effects();
    // The element goes back to its pool even when the follow-up fails.
    struct Deactivate {
        engine::SceneObject& o;
        ~Deactivate() { o.SetActive(false); }
    } deactivate{sceneObject()};
    if (!manager) throw std::logic_error(ToString() + ": no CurrencyDropManager to finish the drop");
    // Either call takes over the crediting too: CurrencyDropManager does it when its effect
    // completes, or at once when it cannot show one.
    if (flyCurrency)
        manager->FlyCurrency(position, increasingAmount, currencyElementId);
    else
        manager->CurrencyText(position, increasingAmount, currencyElementId, 0.75f);
}
