#include "engine/platform/Haptics.h"
#include "engine/core/Guard.h"

namespace engine {

void Haptics::Play(HapticPulse kind) {
    int i = static_cast<int>(kind);
    if (!enabled_ || i < 0 || i >= kHapticPulseKinds) return;
    ++counts_[i];
    // A failing rumble device must not abort the gameplay call that asked for the pulse.
    if (backend_) Guard(nullptr, "Haptics back end", [&] { backend_(kind); });
}

int64_t Haptics::total() const {
    int64_t n = 0;
    for (int64_t c : counts_) n += c;
    return n;
}

void Haptics::ResetCounts() {
    for (int64_t& c : counts_) c = 0;
}

}  // namespace engine
