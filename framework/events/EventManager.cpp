#include "framework/events/EventManager.h"

#include <stdexcept>
#include <string>

namespace Tandrix::Managers::Events {

const char* EventTypeName(EventTypes type) {
    static constexpr const char* kNames[kEventTypeCount] = {
        "LevelStart",     "LevelFail",       "LevelSuccess",   "LevelFinish",     "LevelRestart",
        "LoadSceneStart", "LoadSceneFinish", "ProgressChange", "VibrationChange", "CurrencyEarned",
        "CurrencySpent",  "BoughtItem",      "LevelLoaded",    "OnStationary",    "OnHoldStart",
        "OnHoldFinish",   "OnPause",         "OnResume",       "OnRestartClick",  "getinturret",
        "TowerDestroyed", "Blackout",        "Colorize",       "CheckWays",       "CastleCrash",
        "HealStart",      "Healdone",        "BridgeView",     "ResetCollision"};
    auto i = static_cast<int32_t>(type);
    if (i < 0 || i >= kEventTypeCount) {
        thread_local std::string text;
        text = "EventTypes(" + std::to_string(i) + ")";
        return text.c_str();
    }
    return kNames[i];
}

namespace {
const EventManager::HandlerList& EmptyList() {
    static const EventManager::HandlerList empty = std::make_shared<const std::vector<EventHandler>>();
    return empty;
}
}  // namespace

EventManager::EventManager() {
    events.fill(EmptyList());
    onStationary = EmptyList();
}

void EventManager::Initialize() {
    if (initialized_) throw std::logic_error("EventManager.Initialize: this bus is already initialised");
    initialized_ = true;
    for (auto& list : events)
        list = std::make_shared<const std::vector<EventHandler>>(
            EventHolder<std::vector<EventHandler>>{}.OnEvent);
    onStationary = ListOf(EventTypes::OnStationary);
    Register(EventTypes::LevelFinish, EventHandler::Of(this, &EventManager::AutoUnregister), false);
    Register(EventTypes::LevelRestart, EventHandler::Of(this, &EventManager::AutoUnregister), false);
}

const EventManager::HandlerList& EventManager::ListOf(EventTypes eventType) const {
    auto i = static_cast<int32_t>(eventType);
    if (i < 0 || i >= kEventTypeCount)
        throw std::out_of_range(std::string("EventManager: no event kind ") + EventTypeName(eventType));
    return events[static_cast<size_t>(i)];
}

EventManager::HandlerList& EventManager::ListOf(EventTypes eventType) {
    return const_cast<HandlerList&>(static_cast<const EventManager*>(this)->ListOf(eventType));
}

const std::vector<EventHandler>& EventManager::Handlers(EventTypes eventType) const {
    return *ListOf(eventType);
}

EventManager::HandlerList EventManager::Appended(const HandlerList& list, const EventHandler& h) {
    auto next = std::make_shared<std::vector<EventHandler>>();
    next->reserve(list->size() + 1);
    // Handlers whose owner is gone are never called again; dropping them keeps lists short.
    for (const EventHandler& e : *list)
        if (e.alive()) next->push_back(e);
    next->push_back(h);
    return next;
}

EventManager::HandlerList EventManager::WithoutLast(const HandlerList& list, const EventHandler& h) {
    const auto& v = *list;
    for (size_t i = v.size(); i-- > 0;) {
        if (!(v[i] == h)) continue;
        auto next = std::make_shared<std::vector<EventHandler>>();
        next->reserve(v.size() - 1);
        for (size_t j = 0; j < v.size(); ++j)
            if (j != i && v[j].alive()) next->push_back(v[j]);
        return next;
    }
    return list;
}

void EventManager::Dispatch(const HandlerList& list, EventArgs* args) {
    // Holding our own reference keeps the list alive while handlers replace it.
    HandlerList snapshot = list;
    for (const EventHandler& h : *snapshot) h(args);
}

void EventManager::Register(EventTypes eventType, const EventHandler& callback, bool autoUnregister) {
    if (!initialized_) throw std::logic_error("EventManager.Register: the bus has not been initialised");
    HandlerList& list = ListOf(eventType);
    list = Appended(list, callback);
    if (autoUnregister) autoUnregisterEvents.push_back({eventType, callback});
}

void EventManager::Unregister(EventTypes eventType, const EventHandler& callback) {
    if (!initialized_) return;
    HandlerList& list = ListOf(eventType);
    list = WithoutLast(list, callback);
}

void EventManager::SetTraceHook(TraceHook hook) { TraceHookSlot() = std::move(hook); }

EventManager::TraceHook& EventManager::TraceHookSlot() {
    static TraceHook hook;
    return hook;
}

void EventManager::InvokeEvent(EventTypes eventType, EventArgs* eventArgs) {
    // The trace sees every raise, handled or not, before its handlers run.
    if (const TraceHook& trace = TraceHookSlot()) trace(eventType, eventArgs);
    const HandlerList& list = ListOf(eventType);
    if (list->empty()) return;
    Dispatch(list, eventArgs);
}

void EventManager::AutoUnregister(EventArgs*) {
    // Unregister leaves the records alone, so walking them here is safe.
    for (const EventCallback& r : autoUnregisterEvents) Unregister(r.eventType, r.callback);
    for (const EventCallback& r : fastEvents) onStationary = WithoutLast(onStationary, r.callback);
    autoUnregisterEvents.clear();
    fastEvents.clear();
}

void EventManager::RegisterOnStationary(const EventHandler& callback, bool autoUnregister) {
    if (!initialized_)
        throw std::logic_error("EventManager.RegisterOnStationary: the bus has not been initialised");
    onStationary = Appended(onStationary, callback);
    if (autoUnregister) fastEvents.push_back({EventTypes::OnStationary, callback});
}

void EventManager::UnregisterOnStationary(const EventHandler& callback) {
    onStationary = WithoutLast(onStationary, callback);
    // The record of this very handler goes, not merely the first one in the list.
    for (auto it = fastEvents.begin(); it != fastEvents.end(); ++it)
        if (it->callback == callback) {
            fastEvents.erase(it);
            break;
        }
}

void EventManager::RunOnStationary(Vector3Args* args) {
    if (onStationary->empty()) return;
    Dispatch(onStationary, args);
}

}  // namespace Tandrix::Managers::Events
