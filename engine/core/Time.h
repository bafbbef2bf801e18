#pragma once
// The clocks of a World, and static access to those of the current one. Apart from World.h so
// that code which only reads the time does not depend on the whole runtime.

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;              // game time
    double unscaledTime = 0;      // real time (simulated in fixed-frame mode)
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;
    int vSyncCount = 1;
    float smoothDeltaTime = 0;
};

// Static access to the current runtime's clocks.
namespace Time {
// Throws std::logic_error when no World exists.
const TimeState& State();
inline float deltaTime() {
    auto& t = State();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
inline float unscaledDeltaTime() { return State().unscaledDeltaTime; }
inline float time() { return static_cast<float>(State().inFixedStep ? State().fixedTime : State().time); }
inline float unscaledTime() { return static_cast<float>(State().unscaledTime); }
inline float realtimeSinceStartup() { return static_cast<float>(State().unscaledTime); }
inline float fixedDeltaTime() { return State().fixedDeltaTime; }
inline float timeScale() { return State().timeScale; }
// Negative values are treated as 0.
void SetTimeScale(float s);
inline int64_t frameCount() { return State().frameCount; }
inline float smoothDeltaTime() { return State().smoothDeltaTime; }
}  // namespace Time

}  // namespace engine
