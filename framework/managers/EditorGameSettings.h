#pragma once
// Game-wide tuning, one authored data asset.

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "framework/ControllerType.h"

namespace Tandrix::Managers {

class EditorGameSettings : public engine::Asset {
public:
    ControllerType controllerType = ControllerType::None;
    float failPanelAppearTime = 0.0f;     // seconds between LevelFail and the fail panel
    float successPanelAppearTime = 0.0f;  // seconds between LevelSuccess and the success panel
    // Authored but not read by the game.
    bool startFromGameScene = false;
    bool ActivateDebugger = false;

    void Reflect(engine::FieldVisitor& v) override {
        v.Field("controllerType", controllerType);
        v.Field("failPanelAppearTime", failPanelAppearTime);
        v.Field("successPanelAppearTime", successPanelAppearTime);
        v.Field("startFromGameScene", startFromGameScene);
        v.Field("ActivateDebugger", ActivateDebugger);
    }
};

}  // namespace Tandrix::Managers
