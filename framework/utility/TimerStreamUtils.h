#pragma once
// One-shot and repeating timer streams as disposable subscriptions, on scaled game time. The
// forms given a scene object are disposed when that object is destroyed.

#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/timers/Subscription.h"

namespace Tandrix::Utility {

class TimerStreamUtils {
public:
    // Runs action once, `second` seconds from now.
    static engine::Subscription Delay(float second, std::function<void()> action);
    // Runs action every `second` seconds, the first time one period from now.
    static engine::Subscription Interval(float second, std::function<void()> action);
    static engine::Subscription Delay(float second, std::function<void()> action, engine::SceneObject& obj);
    static engine::Subscription Interval(float second, std::function<void()> action,
                                         engine::SceneObject& obj);
};

}  // namespace Tandrix::Utility
