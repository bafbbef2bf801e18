#pragma once
// Currency rewards that travel to their counter and credit it only on arrival: a flying icon, a
// floating text, and a 3D drop element that jumps out and then turns into one of the two. All
// visuals are pooled copies; crediting goes through EventRunner::EarnCurrency.
//
// A currency without a counter on screen still gets its credit, at once and without a visual.

#include <cstdint>

#include "economy/CurrencyDropElement.h"
#include "economy/CurrencyEffects.h"
#include "engine/core/Behaviour.h"
#include "framework/managers/ManagedService.h"

class CurrencyCounterHost;
class CurrencyUI;
namespace Tandrix::Managers {
class PoolingManager;
}

class CurrencyDropManager : public engine::Behaviour, public Tandrix::Managers::ManagedService, public CurrencyEffects {
public:
    // Nothing to prepare: the pools and counters are looked up at each call.
    void Initialize() override {}

    void FlyCurrency(engine::Vector3 flyPosition, int32_t increasingAmount, int32_t currencyElementId) override;
    void CurrencyText(engine::Vector3 position, int32_t increasingAmount, int32_t currencyElementId,
                      float targetScale) override;
    // targetScale is accepted for callers' sake; the element always grows to scale 1.
    void CurrencyDropElement(::CurrencyDropElement currencyDropElement, engine::Vector3 startPosition,
                             float targetScale, int32_t increasingAmount, int32_t currencyElementId, bool flyCurrency,
                             float currencyEndDelay, float jumpPower, float jumpTime);

    // The root manager's drop manager, or nullptr.
    static CurrencyDropManager* Current();
    // The menus' counters: the root manager's menu manager when it offers them, else the first
    // loaded behaviour that does; nullptr when nothing does.
    static CurrencyCounterHost* CounterHost();

    void Reflect(engine::FieldVisitor&) override {}

private:
    static Tandrix::Managers::PoolingManager& Pool();
    // The screen point of a world point (the main camera), or false without a camera.
    bool ScreenPoint(engine::Vector3 world, engine::Vector3& out);

    // A pooled template that lacks a part of its effect is reported once; the reward still goes
    // through.
    static constexpr unsigned kNoIconImage = 1, kNoTextLabel = 2, kNoDropController = 4;
    void ReportIncomplete(unsigned flag, const char* poolName, const char* what);

    bool reportedNoCamera_ = false;
    unsigned reportedIncomplete_ = 0;
};
