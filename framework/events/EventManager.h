#pragma once
// The event bus. Parts register handlers per event kind and raise kinds with an argument record;
// the handlers of a kind run in registration order on the main thread.
//
// Handler lists are immutable values: Register / Unregister store a new list, and a dispatch
// keeps calling the list that was current when the event was raised. A handler that throws stops
// its dispatch and the exception reaches the raiser; the bus stays usable.
//
// Level-scoped handlers are registered with autoUnregister; the sweep (AutoUnregister, always the
// first handler of LevelFinish and LevelRestart) removes them before the next level loads.
// OnStationary has its own fast channel (RegisterOnStationary / RunOnStationary) with no look-up.

#include <functional>
#include <memory>
#include <vector>

#include "framework/events/EventArgs.h"
#include "framework/events/EventHandler.h"
#include "framework/events/EventTypes.h"

namespace Tandrix::Managers::Events {

// A registration made with the auto-unregister flag, kept for the level-end sweep.
struct EventCallback {
    EventTypes eventType;
    EventHandler callback;
};

// A holder whose fresh OnEvent is the empty list each kind starts with.
template <class T>
struct EventHolder {
    T OnEvent{};
};

class EventManager {
public:
    using HandlerList = std::shared_ptr<const std::vector<EventHandler>>;

    EventManager();

    // Observes every keyed raise of every bus (headless traces, tests); empty to switch off.
    using TraceHook = std::function<void(EventTypes, const EventArgs*)>;
    static void SetTraceHook(TraceHook hook);

    // Once per bus, before anything else; a second call throws std::logic_error.
    void Initialize();
    bool initialized() const { return initialized_; }

    void Register(EventTypes eventType, const EventHandler& callback, bool autoUnregister = false);
    // Removes the last registration equal to callback; records of the sweep are left alone.
    void Unregister(EventTypes eventType, const EventHandler& callback);
    void InvokeEvent(EventTypes eventType, EventArgs* eventArgs = nullptr);
    // The level-end sweep; the record is ignored.
    void AutoUnregister(EventArgs* args);

    void RegisterOnStationary(const EventHandler& callback, bool autoUnregister = false);
    void UnregisterOnStationary(const EventHandler& callback);
    void RunOnStationary(Vector3Args* args);

    // The current lists (a dispatch under way may still be calling an older one).
    const std::vector<EventHandler>& Handlers(EventTypes eventType) const;
    const std::vector<EventHandler>& StationaryHandlers() const { return *onStationary; }
    const std::vector<EventCallback>& AutoUnregisterEvents() const { return autoUnregisterEvents; }
    const std::vector<EventCallback>& FastEvents() const { return fastEvents; }

private:
    static TraceHook& TraceHookSlot();
    const HandlerList& ListOf(EventTypes eventType) const;
    HandlerList& ListOf(EventTypes eventType);
    static HandlerList Appended(const HandlerList& list, const EventHandler& h);
    // The list without the last entry equal to h; the same list when there is none.
    static HandlerList WithoutLast(const HandlerList& list, const EventHandler& h);
    static void Dispatch(const HandlerList& list, EventArgs* args);

    std::vector<EventCallback> autoUnregisterEvents;
    std::vector<EventCallback> fastEvents;
    // Indexed by kind; grown when a kind beyond the end is first registered.
    std::vector<HandlerList> events;
    HandlerList onStationary;
    bool initialized_ = false;
};

}  // namespace Tandrix::Managers::Events
