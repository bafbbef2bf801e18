#pragma once
// Data on a bridge-area trigger ("BridgeArea"): which bridge it belongs to and the camera angle.

#include <cstdint>

#include "engine/core/Behaviour.h"

class BridgeControl;

class AreaControl : public engine::Behaviour {
public:
    engine::Ref<BridgeControl> attachedBridge;
    int32_t viewAngle = 0;

    void Reflect(engine::FieldVisitor& v) override;
};
