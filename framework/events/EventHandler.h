#pragma once
// A bus handler: an owner plus a method. Two handlers built for the same owner and method are
// equal, so a caller can unregister with a freshly built handler instead of keeping the first.
//
//     bus.Register(EventTypes::LevelStart, EventHandler::Of(this, &GamePanel::OnLevelStart));
//
// When the owner is an engine object the handler holds it weakly: once the object is destroyed
// the handler is skipped. A method taking a derived record (IntArgs*, CurrencyArgs*, ...) is only
// called when the raised record has that type; a null or different record skips it.

#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "framework/events/EventArgs.h"

namespace Tandrix::Managers::Events {

class EventHandler {
public:
    EventHandler() = default;

    template <class T, class M, class A>
    requires std::is_base_of_v<M, T> && std::is_base_of_v<EventArgs, A>
    static EventHandler Of(T* owner, void (M::*method)(A*)) {
        using Method = void (M::*)(A*);
        static_assert(sizeof(Method) <= kMethodBytes, "member function pointer larger than expected");
        EventHandler h;
        h.invoke_ = &InvokeMember<T, M, A>;
        h.owner_ = static_cast<void*>(owner);
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            h.ownerRef_.Set(static_cast<const engine::Object*>(owner));
            h.weak_ = true;
        }
        std::memcpy(h.method_, &method, sizeof(Method));
        return h;
    }

    // A handler without an owner; identity is the function.
    template <class A>
    requires std::is_base_of_v<EventArgs, A>
    static EventHandler Of(void (*fn)(A*)) {
        using Fn = void (*)(A*);
        static_assert(sizeof(Fn) <= kMethodBytes);
        EventHandler h;
        h.invoke_ = &InvokeFree<A>;
        std::memcpy(h.method_, &fn, sizeof(Fn));
        return h;
    }

    // Calls the handler unless its owner is gone (or the record does not fit its method).
    void operator()(EventArgs* args) const {
        if (invoke_) invoke_(*this, args);
    }

    bool empty() const { return invoke_ == nullptr; }
    // False once an engine-object owner has been destroyed.
    bool alive() const { return invoke_ && (!weak_ || ownerRef_.GetObject() != nullptr); }

    bool operator==(const EventHandler& o) const {
        return invoke_ == o.invoke_ && owner_ == o.owner_ && weak_ == o.weak_ &&
               (!weak_ || ownerRef_.SameTarget(o.ownerRef_)) &&
               std::memcmp(method_, o.method_, kMethodBytes) == 0;
    }

private:
    static constexpr size_t kMethodBytes = 16;
    using Invoker = void (*)(const EventHandler&, EventArgs*);

    // The exact type is the common case and much cheaper to confirm than a full dynamic_cast.
    template <class A>
    static A* Cast(EventArgs* args) {
        if (!args) return nullptr;
        if (typeid(*args) == typeid(A)) return static_cast<A*>(args);
        return dynamic_cast<A*>(args);
    }

    template <class T, class M, class A>
    static void InvokeMember(const EventHandler& h, EventArgs* args) {
        if (h.weak_ && !h.ownerRef_.GetObject()) return;
        void (M::*method)(A*);
        std::memcpy(&method, h.method_, sizeof(method));
        T* owner = static_cast<T*>(h.owner_);
        if constexpr (std::is_same_v<A, EventArgs>) {
            (owner->*method)(args);
        } else {
            if (A* typed = Cast<A>(args)) (owner->*method)(typed);
        }
    }

    template <class A>
    static void InvokeFree(const EventHandler& h, EventArgs* args) {
        void (*fn)(A*);
        std::memcpy(&fn, h.method_, sizeof(fn));
        if constexpr (std::is_same_v<A, EventArgs>) {
            fn(args);
        } else {
            if (A* typed = Cast<A>(args)) fn(typed);
        }
    }

    Invoker invoke_ = nullptr;
    void* owner_ = nullptr;
    engine::RefBase ownerRef_;
    bool weak_ = false;
    alignas(void*) unsigned char method_[kMethodBytes] = {};
};

}  // namespace Tandrix::Managers::Events
