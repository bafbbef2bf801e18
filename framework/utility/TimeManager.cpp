#include "framework/utility/TimeManager.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace Tandrix::Utility {

engine::TweenHandle& TimeManager::timeTween() {
    // A handle outlives its runtime safely: it turns inert when the tween or the runtime is gone.
    static engine::TweenHandle handle;
    return handle;
}

void TimeManager::SetTime(float timeScale) {
    timeTween().Kill(false);
    engine::Time::SetTimeScale(timeScale);
}

void TimeManager::SetTime(float timeScale, float duration, engine::Ease ease) {
    timeTween().Kill(false);
    engine::TweenHandle tween =
        engine::Tween::ToValue([] { return engine::Time::timeScale(); },
                               [](float s) { engine::Time::SetTimeScale(s); }, timeScale, duration);
    // Real time: the ease must go on while it brings the scale to 0.
    tween.SetEase(ease).SetUpdate(true);
    timeTween() = tween;
}

}  // namespace Tandrix::Utility
