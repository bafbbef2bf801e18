#pragma once
// Shakes of the level's camera, asked for by gameplay: the camera that can shake registers itself
// as the shaker while it is enabled (CameraShake). A shake follows the vibration switch, like the
// haptic pulses, and is skipped quietly when no camera is there (tests, headless start-up).

class ScreenShake {
public:
    class Shaker {
    public:
        virtual ~Shaker() = default;
        // strength 0..1: a small hit is a fraction, the heaviest blow of the game is 1.
        virtual void Shake(float strength, float duration) = 0;
    };

    static void Shake(float strength, float duration = 0.3f);

    static void SetShaker(Shaker* s) { shaker_ = s; }
    static void ClearShaker(Shaker* s) {
        if (shaker_ == s) shaker_ = nullptr;
    }

    // Ready-made strengths, so that the same kind of event feels the same everywhere.
    static constexpr float kHitShake = 0.25f, kKnockShake = 0.45f, kFallShake = 1.0f;

private:
    static inline Shaker* shaker_ = nullptr;
};
