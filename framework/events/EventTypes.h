#pragma once
// The kinds of event on the bus. The numbers are stable: content and handlers key on them.

#include <cstdint>

namespace Tandrix::Managers::Events {

enum class EventTypes : int32_t {
    LevelStart = 0,
    LevelFail = 1,
    LevelSuccess = 2,
    LevelFinish = 3,
    LevelRestart = 4,
    LoadSceneStart = 5,
    LoadSceneFinish = 6,
    ProgressChange = 7,
    VibrationChange = 8,
    CurrencyEarned = 9,
    CurrencySpent = 10,
    BoughtItem = 11,
    LevelLoaded = 12,
    OnStationary = 13,
    OnHoldStart = 14,
    OnHoldFinish = 15,
    OnPause = 16,
    OnResume = 17,
    OnRestartClick = 18,
    getinturret = 19,
    TowerDestroyed = 20,
    Blackout = 21,
    Colorize = 22,
    CheckWays = 23,
    CastleCrash = 24,
    HealStart = 25,
    Healdone = 26,
    BridgeView = 27,
    ResetCollision = 28,
};

inline constexpr int kEventTypeCount = 29;

// The enumerator's name, for error messages; "EventTypes(<n>)" for a value outside the list.
const char* EventTypeName(EventTypes type);

}  // namespace Tandrix::Managers::Events
