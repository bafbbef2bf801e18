#pragma once
// Base of the framework's touch controls. A control is idle until the input manager prepares it
// and switches it on.

#include "engine/core/Behaviour.h"

class InputControl : public engine::Behaviour {
public:
    virtual void Initialize() {}
    virtual void SetInput(bool /*enabled*/) {}
};
