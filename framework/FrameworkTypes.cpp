/*
 * Registers the controller enumeration and the framework's types with the engine's reflection
 * under fixed text names.
 */
#include "framework/FrameworkTypes.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "framework/ControllerType.h"
#include "framework/managers/EditorGameSettings.h"
#include "framework/managers/MainManager.h"
#include "framework/managers/SDKManager.h"
#include "framework/managers/ShellManagers.h"

namespace Tandrix {

void RegisterFrameworkTypes() {
    using namespace Tandrix::Managers;
    // The strings are separate from the C++ identifiers: renaming an enumerator in code leaves
    // content files readable, while changing a string here breaks files that hold the old one. A
    // new ControllerType value needs its own pair to be known by name.
    engine::RegisterEnum<ControllerType>("ControllerType",
                                         {{"None", ControllerType::None},
                                          {"Tap", ControllerType::Tap},
                                          {"HoldDown", ControllerType::HoldDown},
                                          {"Swipe", ControllerType::Swipe},
                                          {"Swerve", ControllerType::Swerve},
                                          {"HorizontalSwerve", ControllerType::HorizontalSwerve}});
    engine::RegisterType<MainManager>("MainManager");
    engine::RegisterType<SDKManager>("SDKManager");
    engine::RegisterType<EditorGameSettings>("EditorGameSettings");
    engine::RegisterType<ShopManager>("ShopManager");
}

}  // namespace Tandrix
