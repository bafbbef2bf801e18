#pragma once
// Runs an action after seconds of game time (scaled: a delay does not advance while the time
// scale is 0), cancellable by the id it returns. A delay of 0 or less acts before Delay returns.
//
// A cancellation is consumed by the delay that ends with that id; an id cancelled after its delay
// already ran stays cancelled for the rest of the run and is never handed out again. A delay given
// an owner is skipped once the owner is destroyed.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace Tandrix::Utility {

class Delayer {
public:
    static int32_t Delay(float duration, std::function<void()> action);
    static int32_t Delay(float duration, std::function<void()> action, const engine::Object* owner);
    static void CancelDelay(int32_t delayId);

    // The ids whose action is to be skipped (this runtime's).
    static const std::vector<int32_t>& cancelledDelays();
    static int pendingCount();
};

}  // namespace Tandrix::Utility
