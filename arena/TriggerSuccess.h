#pragma once
// Operations for debug controls.

#include "engine/core/Behaviour.h"

class TriggerSuccess : public engine::Behaviour {
public:
    // Raises LevelSuccess.
    void Win();
    // Deletes every stored setting, then raises LevelRestart.
    void ResetAll();
};
