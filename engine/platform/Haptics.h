#pragma once
// Haptic pulses. Gameplay plays them by kind; a back end (gamepad rumble) turns them into
// vibration. While disabled (the player's vibration switch) nothing is played or counted.

#include <cstdint>
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

enum class HapticPulse { Light, Medium, Heavy, Success, Failure };
inline constexpr int kHapticPulseKinds = 5;

class Haptics : public Subsystem {
public:
    using Backend = std::function<void(HapticPulse)>;

    Haptics() = default;
    explicit Haptics(World&) {}

    // The current World's haptics, created on first use.
    static Haptics& Get() { return GetSystem<Haptics>(CurrentWorld()); }

    void Play(HapticPulse kind);
    void Light() { Play(HapticPulse::Light); }
    void Medium() { Play(HapticPulse::Medium); }
    void Heavy() { Play(HapticPulse::Heavy); }
    void Success() { Play(HapticPulse::Success); }
    void Failure() { Play(HapticPulse::Failure); }

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // Replaces the back end; an empty one makes pulses silent (they are still counted).
    void SetBackend(Backend backend) { backend_ = std::move(backend); }

    // Pulses played since creation or the last ResetCounts.
    int64_t count(HapticPulse kind) const { return counts_[static_cast<int>(kind)]; }
    int64_t total() const;
    void ResetCounts();

private:
    bool enabled_ = true;
    Backend backend_;
    int64_t counts_[kHapticPulseKinds] = {};
};

}  // namespace engine
