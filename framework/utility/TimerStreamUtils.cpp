/*
 * Turns the engine's timers into subscriptions that run a plain action. The forms with a scene
 * object build on the ones without, so both time alike.
 */
#include "framework/utility/TimerStreamUtils.h"

#include "engine/timers/Timers.h"

namespace Tandrix::Utility {

engine::Subscription TimerStreamUtils::Delay(float second, std::function<void()> action) {
    return engine::Timers::Timer(second).Subscribe(std::move(action));
}

engine::Subscription TimerStreamUtils::Interval(float second, std::function<void()> action) {
    return engine::Timers::Interval(second).Subscribe(std::move(action));
}

engine::Subscription TimerStreamUtils::Delay(float second, std::function<void()> action,
                                             engine::SceneObject& obj) {
    // Two arguments pick the overload without an owner, which starts the timer; AddTo then ties
    // the subscription to obj.
    return Delay(second, std::move(action)).AddTo(obj);
}

engine::Subscription TimerStreamUtils::Interval(float second, std::function<void()> action,
                                                engine::SceneObject& obj) {
    return Interval(second, std::move(action)).AddTo(obj);
}

}  // namespace Tandrix::Utility
