#pragma once
// Holds the one touch control the game uses and switches it on at start-up.

#include "engine/core/Behaviour.h"
#include "framework/managers/ManagedService.h"
#include "services/input/InputControl.h"

class InputManager : public engine::Behaviour, public Tandrix::Managers::ManagedService {
public:
    engine::Ref<InputControl> controlSystem;

    void Reflect(engine::FieldVisitor& v) override { v.Field("controlSystem", controlSystem); }
    // Prepares the control and lets it accept input. Without a control there is nothing to do.
    void Initialize() override;
};

// Marks the scene object that carries the touch controls.
class MobileInputManager : public engine::Behaviour {};
