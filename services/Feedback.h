#pragma once
// The one place gameplay asks to be felt: a sound through the audio manager (which follows the
// sound switch) and a camera shake through whatever registered as the level's shaker (it follows
// the vibration switch, like the haptic pulses). Either is skipped quietly when nothing is there to
// do it: a test without a root manager, a level without a camera, an audio table without the sound.

#include "services/audio/AudioID.h"

class Feedback {
public:
    // A camera (or anything else) that can shake; registers itself while it is enabled.
    class Shaker {
    public:
        virtual ~Shaker() = default;
        // strength 0..1: a brick's hit is small, a castle's fall is 1.
        virtual void Shake(float strength, float duration) = 0;
    };

    static void Sound(Tandrix::Managers::AudioID id);
    static void Shake(float strength, float duration = 0.3f);

    static void SetShaker(Shaker* s) { shaker_ = s; }
    static void ClearShaker(Shaker* s) {
        if (shaker_ == s) shaker_ = nullptr;
    }
    static Shaker* shaker() { return shaker_; }

    // Ready-made strengths, so that the same kind of event feels the same everywhere.
    static constexpr float kHitShake = 0.25f, kKnockShake = 0.45f, kFallShake = 1.0f;

private:
    static inline Shaker* shaker_ = nullptr;
};
