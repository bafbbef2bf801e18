#pragma once
// The kind of touch control the game is authored for (the game settings' controllerType).

#include <cstdint>

enum class ControllerType : int32_t {
    None = 0,  // a loaded level starts at once
    Tap = 1,
    HoldDown = 2,
    Swipe = 3,
    Swerve = 4,
    HorizontalSwerve = 5,
};
