/*
 * Static shortcuts that pack their arguments into an event record and raise it on the root
 * manager's bus. Bus() is looked up afresh on each call, and a null result turns the call into a
 * no-op, or into false from SpendCurrency. Records built here live on the stack for one call, so a
 * handler must not keep the pointer. Stationary takes the bus's separate channel instead of a
 * keyed raise.
 */
#include "framework/events/EventRunner.h"

#include "engine/core/WorldAccess.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventManager.h"
#include "framework/managers/CurrencyBalance.h"
#include "framework/managers/MainManager.h"

namespace Tandrix::Managers::Events {

EventManager* EventRunner::Bus() {
    // Looking must not create a root manager (and start the game) as a side effect of a raise.
    if (!engine::CurrentWorldOrNull()) return nullptr;
    MainManager* root = MainManager::Existing();
    return root ? root->EventManager() : nullptr;
}

void EventRunner::Raise(EventTypes kind, EventArgs* args) {
    if (EventManager* bus = Bus()) bus->InvokeEvent(kind, args);
}

void EventRunner::LevelStart() {
    EventManager* bus = Bus();
    if (!bus) return;
    // With no level stored, the record carries 0.
    IntArgs args(engine::Prefs::GetInt("Level", 0));
    bus->InvokeEvent(EventTypes::LevelStart, &args);
}

void EventRunner::LevelFail() {
    Raise(EventTypes::LevelFail);
}
void EventRunner::LevelSuccess() {
    Raise(EventTypes::LevelSuccess);
}
void EventRunner::LevelRestart() {
    Raise(EventTypes::LevelRestart);
}
void EventRunner::LevelFinish() {
    Raise(EventTypes::LevelFinish);
}

void EventRunner::ChangeVibMode(bool vibModeOn) {
    BoolArgs args(vibModeOn);
    Raise(EventTypes::VibrationChange, &args);
}

void EventRunner::EarnCurrency(int32_t currencyId, int32_t amount, bool addIncrementally) {
    CurrencyArgs args(currencyId, amount, addIncrementally);
    Raise(EventTypes::CurrencyEarned, &args);
}

bool EventRunner::SpendCurrency(int32_t currencyId, int32_t amount, bool incremental) {
    EventManager* bus = Bus();
    if (!bus) return false;
    // Existing() needs no check here, since Bus() has just returned a bus taken from it. As()
    // casts dynamically, so an empty reference and a manager without CurrencyBalance both give
    // null.
    auto* balance = MainManager::Existing()->CurrencyManager().As<CurrencyBalance>();
    if (!balance) return false;
    // With 50 held, a spend of 50 passes and 51 is refused. The check comes before the raise
    // because a handler of that raise lowers the amount.
    if (balance->CurrencyAmount(currencyId) < amount) return false;
    CurrencyArgs args(currencyId, amount, incremental);
    bus->InvokeEvent(EventTypes::CurrencySpent, &args);
    return true;
}

void EventRunner::LoadSceneStart(bool levelFinish) {
    BoolArgs args(levelFinish);
    Raise(EventTypes::LoadSceneStart, &args);
}

void EventRunner::LoadSceneFinish() {
    Raise(EventTypes::LoadSceneFinish);
}

void EventRunner::Stationary(Vector3Args* args) {
    if (EventManager* bus = Bus()) bus->RunOnStationary(args);
}

void EventRunner::HoldStart(Vector3Args* args) {
    Raise(EventTypes::OnHoldStart, args);
}
void EventRunner::HoldFinish(Vector3Args* args) {
    Raise(EventTypes::OnHoldFinish, args);
}
void EventRunner::ProgressChange(IntArgs* args) {
    Raise(EventTypes::ProgressChange, args);
}

}  // namespace Tandrix::Managers::Events
