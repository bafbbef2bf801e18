#pragma once
// Disposable subscriptions to timer streams. A Subscription is a small versioned handle:
// disposing stops its stream, disposing again (or disposing a default one) does nothing, and a
// handle whose stream has ended reports itself disposed.

#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;
class Behaviour;
class TimerSystem;
class CompositeDisposable;

class Subscription {
public:
    Subscription() = default;

    void Dispose();
    // True once disposed, ended (a one-shot timer that fired) or its runtime is gone.
    bool IsDisposed() const;

    // Disposed when the object is destroyed.
    Subscription& AddTo(SceneObject& object);
    // Disposed when the behaviour is disabled (its object deactivated included) or destroyed, so
    // the stream ticks only while the behaviour is enabled and does not come back on re-enabling.
    // Tying to a behaviour that is not active and enabled disposes at once.
    Subscription& AddTo(Behaviour& behaviour);
    Subscription& AddTo(CompositeDisposable& group);

    bool operator==(const Subscription&) const = default;

private:
    friend class TimerSystem;
    Subscription(uint32_t owner, uint32_t index, uint32_t generation)
        : owner_(owner), index_(index), generation_(generation) {}
    uint32_t owner_ = 0, index_ = 0, generation_ = 0;
};

// Disposes its subscription when it goes out of scope or is given another.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Subscription s) : sub_(s) {}
    ~ScopedSubscription() { sub_.Dispose(); }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& o) noexcept : sub_(o.Release()) {}
    ScopedSubscription& operator=(ScopedSubscription&& o) noexcept {
        if (this != &o) {
            sub_.Dispose();
            sub_ = o.Release();
        }
        return *this;
    }
    ScopedSubscription& operator=(Subscription s) {
        sub_.Dispose();
        sub_ = s;
        return *this;
    }
    void Dispose() { sub_.Dispose(); }
    bool IsDisposed() const { return sub_.IsDisposed(); }
    // Hands the subscription back without disposing it.
    Subscription Release() {
        Subscription s = sub_;
        sub_ = {};
        return s;
    }
    const Subscription& get() const { return sub_; }

private:
    Subscription sub_;
};

// A group disposed together. After Dispose, anything added is disposed at once.
class CompositeDisposable {
public:
    CompositeDisposable() = default;
    ~CompositeDisposable() { Dispose(); }
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;

    void Add(Subscription s) {
        if (disposed_) {
            s.Dispose();
            return;
        }
        // Ended subscriptions are dropped as new ones come, so a long-lived group stays small.
        if (subs_.size() >= 16 && subs_.size() == subs_.capacity())
            std::erase_if(subs_, [](const Subscription& x) { return x.IsDisposed(); });
        subs_.push_back(s);
    }
    // Disposes everything held; the group stays usable (Clear) or closed (Dispose).
    void Clear() {
        auto subs = std::move(subs_);
        subs_.clear();
        for (auto& s : subs) s.Dispose();
    }
    void Dispose() {
        disposed_ = true;
        Clear();
    }
    bool IsDisposed() const { return disposed_; }
    int count() const { return static_cast<int>(subs_.size()); }

private:
    std::vector<Subscription> subs_;
    bool disposed_ = false;
};

inline Subscription& Subscription::AddTo(CompositeDisposable& group) {
    group.Add(*this);
    return *this;
}

}  // namespace engine
