/*
 * Turns rewards into screen effects and credits them through EventRunner::EarnCurrency, normally
 * when the effect completes. FlyCurrency and CurrencyText credit from their tween callbacks, and
 * CurrencyDropElement gives the amount to a pooled controller that later calls one of those two.
 * Without a counter or a camera the credit is immediate. A second path keeps accounts: Promise
 * records an amount in owed_, FlyPromised animates it, and Take lets either the landing or
 * SettleInFlight pay it, but not both. Promise must come before FlyPromised, or Take finds nothing
 * owed.
 */
#include "economy/CurrencyDropManager.h"

#include <stdexcept>
#include <string>

#include "economy/CurrencyCounterHost.h"
#include "economy/CurrencyDropElementController.h"
#include "economy/CurrencyDropText.h"
#include "economy/CurrencyUI.h"
#include "engine/core/Log.h"
#include "engine/core/Find.h"
#include "engine/core/WorldAccess.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "services/PoolingManager.h"

using Tandrix::Managers::MainManager;
using Tandrix::Managers::PoolID;
using Tandrix::Managers::PoolingManager;
using Tandrix::Managers::Events::EventRunner;

// Returns null without a world or a root manager, and also when the root's drop manager is of
// another type, so callers have to check.
CurrencyDropManager* CurrencyDropManager::Current() {
    if (!engine::CurrentWorldOrNull()) return nullptr;
    MainManager* root = MainManager::Existing();
    return root ? root->CurrencyDropManager().As<CurrencyDropManager>() : nullptr;
}

CurrencyCounterHost* CurrencyDropManager::CounterHost() {
    if (!engine::CurrentWorldOrNull()) return nullptr;
    // The menu manager is asked first; the search through the loaded behaviours runs only when
    // there is no root or its menu manager does not implement the interface.
    if (MainManager* root = MainManager::Existing())
        if (auto* host = root->MenuManager().As<CurrencyCounterHost>()) return host;
    return engine::FindObjectOfType<CurrencyCounterHost>();
}

PoolingManager& CurrencyDropManager::Pool() {
    MainManager* root = MainManager::Existing();
    PoolingManager* pool = root ? root->PoolingManager().As<PoolingManager>() : nullptr;
    // Unlike the other lookups this one throws instead of returning null, which lets callers use
    // the reference unchecked.
    if (!pool) throw std::logic_error("CurrencyDropManager: the root manager has no PoolingManager to take currency effects from");
    return *pool;
}

bool CurrencyDropManager::ScreenPoint(engine::Vector3 world, engine::Vector3& out) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        if (!reportedNoCamera_)
            engine::Log("CurrencyDropManager: no main camera, currency rewards are credited without their effect");
        reportedNoCamera_ = true;
        // The output is left unwritten here, so callers may read it only after a true result.
        return false;
    }
    out = cam->WorldToScreenPoint(world, static_cast<float>(engine::Screen::width()),
                                  static_cast<float>(engine::Screen::height()));
    // Screen overlay elements live in the plane of the screen.
    out.z = 0;
    return true;
}


void CurrencyDropManager::ReportIncomplete(unsigned flag, const char* poolName, const char* what) {
    // reportedIncomplete_ collects the flags already logged, so a gap in a template is reported
    // once per manager and not for each effect played.
    if (reportedIncomplete_ & flag) return;
    reportedIncomplete_ |= flag;
    engine::Log(std::string("CurrencyDropManager: the ") + poolName + " pool template has no " + what);
}

// A currency icon from the pool at a screen point, showing the counter's sprite, under the flying
// parent; `target` is where it flies to.
engine::SceneObject* CurrencyDropManager::PlaceIcon(CurrencyCounterHost& host, CurrencyUI& counter,
                                                    engine::Vector3 screen, engine::Vector3& target) {
    engine::SceneObject* icon = Pool().GetGameObjectById(PoolID::Currency);
    // The copy may still sit under a hidden parent from its last flight.
    engine::Image* image = icon->GetComponentInChildren<engine::Image>(true);
    if (!image) ReportIncomplete(kNoIconImage, "Currency", "Image, so icons fly without their currency's sprite");
    engine::Transform& t = icon->transform();
    t.SetPosition(screen);
    if (image && counter.currencyImage.WasAssigned()) image->sprite = counter.currencyImage->sprite;
    engine::Transform* parent = host.FlyingCurrencyParent();
    // Without a flying parent the icon goes next to the counter, or under the counter itself when
    // that has no parent.
    if (!parent) parent = counter.transform().parent() ? counter.transform().parent() : &counter.transform();
    t.SetParent(parent, true);
    // The destination is read once, before the flight, so a counter that moves meanwhile is not
    // followed.
    target = counter.flyCurrencyTargetTransform.WasAssigned() ? counter.flyCurrencyTargetTransform->position()
                                                              : counter.transform().position();
    return icon;
}

void CurrencyDropManager::FlyCurrency(engine::Vector3 flyPosition, int32_t increasingAmount,
                                      int32_t currencyElementId) {
    CurrencyCounterHost* host = CounterHost();
    CurrencyUI* counter = host ? host->CurrencyCounter(currencyElementId) : nullptr;
    engine::Vector3 screen;
    if (!counter || !ScreenPoint(flyPosition, screen)) {
        EventRunner::EarnCurrency(currencyElementId, increasingAmount, false);
        return;
    }

    engine::Vector3 target;
    engine::SceneObject* icon = PlaceIcon(*host, *counter, screen, target);
    engine::Transform& t = icon->transform();
    engine::Tween::Scale(t, engine::Vector3::one(), 1.0f);
    engine::Ref<engine::SceneObject> iconRef(icon);
    // The credit depends on neither the icon nor this manager: the callback hides the icon if it
    // still exists and earns the amount either way.
    engine::Tween::Move(t, target, 1.0f).OnComplete([iconRef, increasingAmount, currencyElementId] {
        if (engine::SceneObject* o = iconRef.get()) o->SetActive(false);
        EventRunner::EarnCurrency(currencyElementId, increasingAmount, false);
    });
}

void CurrencyDropManager::WatchBus() {
    using namespace Tandrix::Managers::Events;
    EventManager* bus = EventRunner::Bus();
    // Promise calls this every time; remembering the bus makes repeats cheap and still gives a new
    // bus its own handlers.
    if (!bus || bus == settleBus_) return;
    // Permanent, once per bus: the level-end sweep must not take them.
    const EventHandler settle = EventHandler::Of(this, &CurrencyDropManager::Settle);
    bus->Register(EventTypes::LevelFinish, settle);
    bus->Register(EventTypes::LevelRestart, settle);
    settleBus_ = bus;
}

void CurrencyDropManager::Promise(int32_t currencyId, int32_t amount) {
    // owed_ is indexed directly by currency id, so a negative id must not get past this point.
    // Amounts of 0 or less would cancel part of what is owed to other flights.
    if (currencyId < 0 || amount <= 0) return;
    WatchBus();
    // A first promise for id 3 grows the list to four entries, with the new ones owing 0.
    if (owed_.size() <= static_cast<size_t>(currencyId)) owed_.resize(static_cast<size_t>(currencyId) + 1, 0);
    // Promises for one currency add up: 10 and then 5 leave 15 owed, and each landing icon later
    // takes off its own share.
    owed_[static_cast<size_t>(currencyId)] += amount;
    lastPromise_ = amount;
}

int32_t CurrencyDropManager::InFlight(int32_t currencyId) const {
    return currencyId >= 0 && static_cast<size_t>(currencyId) < owed_.size() ? owed_[static_cast<size_t>(currencyId)] : 0;
}

// Claims an amount for payment; only a true result entitles the caller to credit it. The settle
// count tells old flights from new ones: an icon worth 10 leaves at count 0, a settle pays it and
// moves the count to 1, and a new promise makes 10 owed again. When the old icon lands, 0 no
// longer matches 1, so it cannot take the newer promise's money.
bool CurrencyDropManager::Take(int32_t currencyId, int32_t amount, uint32_t settles) {
    if (settles != settles_ || InFlight(currencyId) < amount) return false;
    owed_[static_cast<size_t>(currencyId)] -= amount;
    return true;
}

void CurrencyDropManager::SettleInFlight() {
    // Raised before anything is paid, so icons still in the air lose their claim first.
    ++settles_;
    for (size_t id = 0; id < owed_.size(); ++id) {
        const int32_t amount = owed_[id];
        // Cleared before the credit goes out, so a handler that calls back into this manager does
        // not find the same amount still owed.
        owed_[id] = 0;
        // With no world left the debt is dropped without a credit.
        if (amount > 0 && engine::CurrentWorldOrNull()) EventRunner::EarnCurrency(static_cast<int32_t>(id), amount, false);
    }
}

void CurrencyDropManager::FlyPromised(engine::Vector3 flyPosition, int32_t increasingAmount, int32_t currencyId) {
    CurrencyCounterHost* host = CounterHost();
    CurrencyUI* counter = host ? host->CurrencyCounter(currencyId) : nullptr;
    engine::Vector3 screen;
    // The count at departure goes with the icon, and Take compares it with the current one on
    // landing.
    const uint32_t settles = settles_;
    if (!counter || !ScreenPoint(flyPosition, screen)) {
        // Even without an effect the amount passes through Take, so one that was not promised, or
        // was already settled, is not credited.
        if (Take(currencyId, increasingAmount, settles)) EventRunner::EarnCurrency(currencyId, increasingAmount, false);
        return;
    }
    engine::Vector3 target;
    engine::SceneObject* icon = PlaceIcon(*host, *counter, screen, target);
    engine::Transform& t = icon->transform();
    engine::Tween::Scale(t, engine::Vector3::one(), 1.0f);
    engine::Ref<engine::SceneObject> iconRef(icon);
    engine::Ref<CurrencyDropManager> self(this);
    engine::Tween::Move(t, target, 1.0f).OnComplete([iconRef, self, increasingAmount, currencyId, settles] {
        if (engine::SceneObject* o = iconRef.get()) o->SetActive(false);
        // Settled already (the run moved on): the amount went to the store then.
        if (CurrencyDropManager* m = self.get(); m && m->Take(currencyId, increasingAmount, settles))
            EventRunner::EarnCurrency(currencyId, increasingAmount, false);
    });
}

void CurrencyDropManager::CurrencyText(engine::Vector3 position, int32_t increasingAmount, int32_t currencyElementId,
                                       float targetScale) {
    CurrencyCounterHost* host = CounterHost();
    CurrencyUI* counter = host ? host->CurrencyCounter(currencyElementId) : nullptr;
    engine::Vector3 screen;
    if (!counter || !ScreenPoint(position, screen)) {
        EventRunner::EarnCurrency(currencyElementId, increasingAmount, false);
        return;
    }

    engine::SceneObject* copy = Pool().GetGameObjectById(PoolID::CurrencyText);
    // The CurrencyDropText names the label; a plain text template works too.
    engine::Text* label = nullptr;
    if (auto* dropText = copy->GetComponent<CurrencyDropText>())
        label = dropText->TargetText.get();
    else
        label = copy->GetComponentInChildren<engine::Text>();
    if (!label) ReportIncomplete(kNoTextLabel, "CurrencyText", "text label, so rewards pop up without their amount");
    engine::Transform& t = copy->transform();
    t.SetLocalScale(engine::Vector3::zero());
    t.SetPosition(screen);
    if (label) label->text = "+" + std::to_string(increasingAmount);
    t.SetParent(&counter->transform(), true);

    engine::Ref<engine::SceneObject> ref(copy);
    // The label grows for 0.5, credits the amount at full size, waits 0.1 and shrinks for 0.3, so
    // the copy is switched off about 0.9 after the start.
    engine::Tween::Scale(t, engine::Vector3{targetScale, targetScale, targetScale}, 0.5f)
        .SetEase(engine::Ease::OutBack, 5.0f)
        .OnComplete([ref, increasingAmount, currencyElementId] {
            // The credit comes before the check on the copy, so a label destroyed during its
            // growth does not cost the player the reward.
            EventRunner::EarnCurrency(currencyElementId, increasingAmount, false);
            engine::SceneObject* o = ref.get();
            if (!o) return;
            engine::Tween::Scale(o->transform(), engine::Vector3::zero(), 0.3f)
                .SetEase(engine::Ease::InSine)
                .SetDelay(0.1f)
                .OnComplete([ref] {
                    if (engine::SceneObject* x = ref.get()) x->SetActive(false);
                });
        });
}

void CurrencyDropManager::CurrencyDropElement(::CurrencyDropElement currencyDropElement, engine::Vector3 startPosition,
                                              float targetScale, int32_t increasingAmount, int32_t currencyElementId,
                                              bool flyCurrency, float currencyEndDelay, float jumpPower,
                                              float jumpTime) {
    engine::SceneObject* copy = Pool().GetGameObjectById(PoolID::CurrencyDropElement, startPosition,
                                                         engine::Quaternion::identity(), engine::Vector3::zero());
    auto* controller = copy->GetComponent<CurrencyDropElementController>();
    if (!controller) {
        // Without its controller the piece cannot play; the reward must not be lost with it.
        copy->SetActive(false);
        ReportIncomplete(kNoDropController, "CurrencyDropElement", "CurrencyDropElementController, so drops are credited at once");
        EventRunner::EarnCurrency(currencyElementId, increasingAmount, false);
        return;
    }
    // Set on each use, before the drop starts, so that Finish reports to this manager and not to
    // one found through the root.
    controller->SetDropManager(this);
    controller->GetCurrencyDropElement(currencyDropElement, startPosition, targetScale, increasingAmount,
                                       currencyEndDelay, flyCurrency, currencyElementId, jumpPower, jumpTime);
}
