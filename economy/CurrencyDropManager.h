#pragma once
// Currency rewards that travel to their counter and credit it only on arrival: a flying icon, a
// floating text, and a 3D drop element that jumps out and then turns into one of the two. All
// visuals are pooled copies; crediting goes through EventRunner::EarnCurrency.
//
// A currency without a counter on screen still gets its credit, at once and without a visual.

#include <cstdint>
#include <vector>

#include "economy/CurrencyDropElement.h"
#include "economy/CurrencyEffects.h"
#include "engine/core/Behaviour.h"
#include "framework/events/EventArgs.h"
#include "framework/managers/ManagedService.h"
#include "framework/managers/RewardLedger.h"

class CurrencyCounterHost;
class CurrencyUI;
namespace Tandrix::Managers {
class PoolingManager;
}

class CurrencyDropManager : public engine::Behaviour,
                            public Tandrix::Managers::ManagedService,
                            public CurrencyEffects,
                            public Tandrix::Managers::RewardLedger {
public:
    // Nothing to prepare: the pools and counters are looked up at each call.
    void Initialize() override {}
    // Settles what is in flight when the run moves on from a level (next level, restart);
    // registered with the first promise.
    void Settle(Tandrix::Managers::Events::EventArgs*) { SettleInFlight(); }

    void FlyCurrency(engine::Vector3 flyPosition, int32_t increasingAmount, int32_t currencyElementId) override;

    // A reward owed from now on (the level-end burst, before its icons even start): it reaches
    // the stored currency when its icons arrive, or all at once when the run moves on first
    // (SettleInFlight: next level, restart, quitting).
    void Promise(int32_t currencyId, int32_t amount);
    // A flying icon that pays out of the promise instead of adding to it.
    void FlyPromised(engine::Vector3 flyPosition, int32_t increasingAmount, int32_t currencyId);
    // Credits every promised amount still on its way, now; icons landing later credit nothing.
    void SettleInFlight();
    // What is owed and not yet credited, and the last promise made (the win panel shows it).
    int32_t InFlight(int32_t currencyId) const;
    int32_t lastPromise() const { return lastPromise_; }
    int32_t lastReward() const override { return lastPromise_; }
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
    void OnApplicationQuit() override { SettleInFlight(); }
    // Registers the settling on the bus as soon as there is one.
    void Update() override { WatchBus(); }

private:
    static Tandrix::Managers::PoolingManager& Pool();
    // The screen point of a world point (the main camera), or false without a camera.
    bool ScreenPoint(engine::Vector3 world, engine::Vector3& out);
    engine::SceneObject* PlaceIcon(CurrencyCounterHost& host, CurrencyUI& counter, engine::Vector3 screen,
                                   engine::Vector3& target);

    // A pooled template that lacks a part of its effect is reported once; the reward still goes
    // through.
    static constexpr unsigned kNoIconImage = 1, kNoTextLabel = 2, kNoDropController = 4;
    void ReportIncomplete(unsigned flag, const char* poolName, const char* what);

    // Owed per currency id (small ids: a few currencies), and the settle count an icon must
    // still see on landing to pay out.
    std::vector<int32_t> owed_;
    uint32_t settles_ = 0;
    int32_t lastPromise_ = 0;
    bool Take(int32_t currencyId, int32_t amount, uint32_t settles);
    const void* settleBus_ = nullptr;
    void WatchBus();

    bool reportedNoCamera_ = false;
    unsigned reportedIncomplete_ = 0;
};
