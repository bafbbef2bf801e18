#pragma once
// Timer streams as disposable subscriptions, run once per frame after routines (with the tweens).
//
//     auto sub = Timers::Timer(1.5f).Subscribe([this] { Fire(); });          // once
//     Timers::Interval(0.1f).Subscribe([](int64_t tick) { ... }).AddTo(*this);  // while enabled
//     Timers::EveryUpdate().Subscribe([this](int64_t) { Spin(); }).AddTo(sceneObject());
//
// Defined behaviour:
// - Clock: scaled game time by default (a stream waits while the time scale is 0), or unscaled
//   real time when asked. EveryUpdate ticks once every frame whatever the time scale.
// - A stream never ticks in the frame it was subscribed in. Timer(s) fires once, in the first
//   frame at which s seconds have passed on its clock, then ends (and runs onCompleted).
//   Interval(p) ticks at p, 2p, 3p ... after the call, as many times as periods have passed
//   (a long frame catches up).
// - The callable receives the tick count (0, 1, 2 ...) or nothing.
// - A throwing tick is logged with the tied object and disposes its subscription.
// - Negative or non-finite seconds, or a period that is not above 0, throw std::invalid_argument.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/timers/Subscription.h"

namespace engine {

enum class TimerClock { Scaled, Unscaled };

class TimerStream {
public:
    enum class Kind { Once, Interval, EveryFrame };

    template <class F>
    Subscription Subscribe(F&& onTick) const {
        return SubscribeImpl(Wrap(std::forward<F>(onTick)), nullptr);
    }
    template <class F, class G>
    Subscription Subscribe(F&& onTick, G&& onCompleted) const {
        return SubscribeImpl(Wrap(std::forward<F>(onTick)),
                             std::function<void()>(std::forward<G>(onCompleted)));
    }

    Kind kind() const { return kind_; }
    float seconds() const { return seconds_; }
    TimerClock clock() const { return clock_; }

private:
    friend class Timers;
    TimerStream(Kind k, float seconds, TimerClock c) : kind_(k), seconds_(seconds), clock_(c) {}
    template <class F>
    static std::function<void(int64_t)> Wrap(F&& f) {
        if constexpr (std::is_invocable_v<F&, int64_t>)
            return std::function<void(int64_t)>(std::forward<F>(f));
        else
            return [fn = std::forward<F>(f)](int64_t) mutable { fn(); };
    }
    Subscription SubscribeImpl(std::function<void(int64_t)> onTick, std::function<void()> onCompleted) const;

    Kind kind_;
    float seconds_;
    TimerClock clock_;
};

class Timers {
public:
    // One tick after `seconds`.
    static TimerStream Timer(float seconds, TimerClock clock = TimerClock::Scaled);
    // A tick every `period` seconds, the first one period after subscribing.
    static TimerStream Interval(float period, TimerClock clock = TimerClock::Scaled);
    // A tick every frame.
    static TimerStream EveryUpdate();
};

}  // namespace engine
