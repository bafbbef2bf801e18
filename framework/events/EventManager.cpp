/*
 * Keeps a list of handlers per event kind and calls them in the order they were registered. A list
 * is never edited in place: a change builds a new vector and swaps the shared pointer, so a raise
 * in progress finishes on the list it began with. Initialize must run before any registration.
 * Handlers registered with autoUnregister are also recorded, and the bus's own LevelFinish and
 * LevelRestart handlers drop them. OnStationary has a separate fast list with its own records.
 */
#include "framework/events/EventManager.h"

#include <stdexcept>
#include <string>

#include "framework/utility/IdNames.h"

namespace Tandrix::Managers::Events {

namespace {
Utility::IdNames& KindTable() {
    // Built on first use, so a kind can be declared at any point in start-up and still find the
    // built-in names in place.
    static Utility::IdNames kinds(
        "event kind",
        {{"LevelStart", 0},     {"LevelFail", 1},       {"LevelSuccess", 2},   {"LevelFinish", 3},
         {"LevelRestart", 4},   {"LoadSceneStart", 5},  {"LoadSceneFinish", 6}, {"ProgressChange", 7},
         {"VibrationChange", 8}, {"CurrencyEarned", 9}, {"CurrencySpent", 10}, {"BoughtItem", 11},
         {"LevelLoaded", 12},   {"OnStationary", 13},   {"OnHoldStart", 14},   {"OnHoldFinish", 15},
         {"OnPause", 16},       {"OnResume", 17},       {"OnRestartClick", 18}});
    return kinds;
}

// Callers go on to use the number as an unsigned index, so a negative one has to stop here.
void CheckKindNumber(int32_t i, const char* who) {
    if (i < 0 || i >= kEventKindLimit)
        throw std::out_of_range(std::string(who) + ": no event kind " + std::to_string(i) + " (kinds are 0.." +
                                std::to_string(kEventKindLimit - 1) + ")");
}
}  // namespace

void DeclareEventKind(EventTypes kind, std::string_view name) {
    CheckKindNumber(static_cast<int32_t>(kind), "DeclareEventKind");
    KindTable().Declare(static_cast<int32_t>(kind), name);
}

const Utility::IdNames& EventKinds() {
    return KindTable();
}

const char* EventTypeName(EventTypes type) {
    auto i = static_cast<int32_t>(type);
    if (const std::string* name = KindTable().NameOf(i)) return name->c_str();
    // Holds the text for kinds without a name, such as "EventTypes(42)". The returned pointer is
    // good only until the same thread asks for another unnamed kind.
    thread_local std::string text;
    text = "EventTypes(" + std::to_string(i) + ")";
    return text.c_str();
}

namespace {
// One shared empty list stands in for a missing one, so callers can dereference a list without a
// null check.
const EventManager::HandlerList& EmptyList() {
    static const EventManager::HandlerList empty = std::make_shared<const std::vector<EventHandler>>();
    return empty;
}
}  // namespace

EventManager::EventManager() {
    // Makes RunOnStationary harmless on a bus that has not been initialised.
    onStationary = EmptyList();
}

void EventManager::Initialize() {
    if (initialized_) throw std::logic_error("EventManager.Initialize: this bus is already initialised");
    // Must be set before the Register calls below, which throw on an uninitialised bus.
    initialized_ = true;
    // Lists of further kinds start empty when a kind is first registered.
    events.assign(static_cast<size_t>(kFirstGameEventKind), HandlerList{});
    for (auto& list : events)
        list = std::make_shared<const std::vector<EventHandler>>(
            EventHolder<std::vector<EventHandler>>{}.OnEvent);
    // Both names share one vector only until either side changes, as a change installs a new one.
    // After that, RunOnStationary calls what RegisterOnStationary added, and InvokeEvent calls
    // what Register added.
    onStationary = ListOf(EventTypes::OnStationary);
    // Registered without a record, so the clean-up does not remove itself and works again for the
    // next level.
    Register(EventTypes::LevelFinish, EventHandler::Of(this, &EventManager::AutoUnregister), false);
    Register(EventTypes::LevelRestart, EventHandler::Of(this, &EventManager::AutoUnregister), false);
}

// The reading overload never grows the table; a kind without a slot or list reads as empty.
const EventManager::HandlerList& EventManager::ListOf(EventTypes eventType) const {
    auto i = static_cast<int32_t>(eventType);
    CheckKindNumber(i, "EventManager");
    if (static_cast<size_t>(i) >= events.size() || !events[static_cast<size_t>(i)]) return EmptyList();
    return events[static_cast<size_t>(i)];
}

EventManager::HandlerList& EventManager::ListOf(EventTypes eventType) {
    auto i = static_cast<int32_t>(eventType);
    CheckKindNumber(i, "EventManager");
    const auto at = static_cast<size_t>(i);
    // With 30 slots, kind 32 grows the table to 33 and leaves slots 30 and 31 null until used.
    // Growth may move the slots, so a reference returned earlier must not be kept across it.
    if (at >= events.size()) events.resize(at + 1);
    if (!events[at]) events[at] = EmptyList();
    return events[at];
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
    // Searches from the back so the newest of equal registrations goes: removing A from A, B, A
    // leaves A, B. When nothing matches, the same list is returned unchanged.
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

// A handler added during the raise waits for the next one, and a handler removed during it is
// still called this time unless its owner has been destroyed.
void EventManager::Dispatch(const HandlerList& list, EventArgs* args) {
    // Holding our own reference keeps the list alive while handlers replace it.
    HandlerList snapshot = list;
    for (const EventHandler& h : *snapshot) h(args);
}

void EventManager::Register(EventTypes eventType, const EventHandler& callback, bool autoUnregister) {
    if (!initialized_) throw std::logic_error("EventManager.Register: the bus has not been initialised");
    HandlerList& list = ListOf(eventType);
    // Duplicates are not filtered: a handler registered twice runs twice per raise and needs two
    // removals.
    list = Appended(list, callback);
    if (autoUnregister) autoUnregisterEvents.push_back({eventType, callback});
}

void EventManager::Unregister(EventTypes eventType, const EventHandler& callback) {
    if (!initialized_) return;
    // Looks through the const overload first, so unregistering from a kind nobody used does not
    // enlarge the table.
    const HandlerList& current = static_cast<const EventManager*>(this)->ListOf(eventType);
    if (current->empty()) return;
    HandlerList& list = ListOf(eventType);
    list = WithoutLast(list, callback);
}

void EventManager::SetTraceHook(TraceHook hook) { TraceHookSlot() = std::move(hook); }

// The hook is static, so one hook sees the raises of all buses.
EventManager::TraceHook& EventManager::TraceHookSlot() {
    static TraceHook hook;
    return hook;
}

void EventManager::InvokeEvent(EventTypes eventType, EventArgs* eventArgs) {
    // The trace sees every raise, handled or not, before its handlers run.
    if (const TraceHook& trace = TraceHookSlot()) trace(eventType, eventArgs);
    // A kind number out of range throws here, after the trace has already seen it.
    const HandlerList& list = static_cast<const EventManager*>(this)->ListOf(eventType);
    if (list->empty()) return;
    Dispatch(list, eventArgs);
}

void EventManager::AutoUnregister(EventArgs*) {
    // Unregister leaves the records alone, so walking them here is safe.
    for (const EventCallback& r : autoUnregisterEvents) Unregister(r.eventType, r.callback);
    // These records belong to the fast list, which Unregister does not touch, so they are removed
    // directly.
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
            // The erase invalidates the iterator, so the loop has to end here.
            break;
        }
}

// Skips the kind lookup and the trace hook, so these raises do not show up in a trace.
void EventManager::RunOnStationary(Vector3Args* args) {
    if (onStationary->empty()) return;
    Dispatch(onStationary, args);
}

}  // namespace Tandrix::Managers::Events
