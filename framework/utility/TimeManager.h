#pragma once
// Changes the global time scale at once, or eases it over real (unscaled) seconds, so that the
// ease still progresses while it drives the scale towards 0.

#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace Tandrix::Utility {

class TimeManager {
public:
    // Stops a running time-scale tween (without completing it) and sets the scale.
    static void SetTime(float timeScale);
    // Stops a running time-scale tween and eases the scale to timeScale over duration real seconds.
    static void SetTime(float timeScale, float duration, engine::Ease ease);

    // The tween that drives (or last drove) the time scale; inert once it ended.
    static engine::TweenHandle& timeTween();
};

}  // namespace Tandrix::Utility
