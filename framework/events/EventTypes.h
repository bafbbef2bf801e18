#pragma once
// The kinds of event on the bus. The list is open: the framework names its own kinds here and a
// game adds its own (as EventTypes values of its own numbers) with DeclareEventKind at start-up.
// The numbers are stable: content and handlers key on them.

#include <cstdint>
#include <string_view>

namespace Tandrix::Utility {
class IdNames;
}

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
};

// A game's kinds start here; the framework's future kinds are numbered from kFirstLaterFrameworkKind
// so that they never take a number a game already uses.
inline constexpr int32_t kFirstGameEventKind = 19;
inline constexpr int32_t kFirstLaterFrameworkKind = 1000;
// The bus keeps one handler list per number below this.
inline constexpr int32_t kEventKindLimit = 4096;

// Names a game's kind for traces and messages. Throws (see IdNames::Declare) when the number or
// the name is already taken, and std::out_of_range for a number outside 0..kEventKindLimit-1.
void DeclareEventKind(EventTypes kind, std::string_view name);
// The framework's kinds and every declared one.
const Utility::IdNames& EventKinds();

// The kind's name, for traces and error messages; "EventTypes(<n>)" for an undeclared number.
const char* EventTypeName(EventTypes type);

}  // namespace Tandrix::Managers::Events
