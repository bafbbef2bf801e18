/*
 * Gives the touch controls, and the eases the joystick's fields use, the names by which content
 * refers to them. The ease names are filled in only when the enum has none yet.
 */
#include "services/input/InputTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/tween/Ease.h"
#include "services/input/InputManager.h"
#include "services/input/Joystick.h"
#include "services/input/SwerveInput.h"

void RegisterInputTypes() {
    // Other layers may have named the eases already; the names are the same either way.
    if (engine::EnumInfoOf<engine::Ease>().values.empty()) {
        std::vector<std::pair<std::string, engine::Ease>> eases;
        // Relies on the eases being numbered without gaps from 0 and on Curve being the last: an
        // ease added after it would get no name here.
        for (int i = 0; i <= static_cast<int>(engine::Ease::Curve); ++i)
            eases.emplace_back(std::string(engine::Eases::Name(static_cast<engine::Ease>(i))),
                               static_cast<engine::Ease>(i));
        engine::RegisterEnum<engine::Ease>("Ease", std::move(eases));
    }
    engine::RegisterType<InputControl>("InputControl");
    engine::RegisterType<InputManager>("InputManager");
    engine::RegisterType<Tandrix::InputSystem::Joystick>("Joystick");
    engine::RegisterType<SwerveInput>("SwerveInput");
    engine::RegisterType<MobileInputManager>("MobileInputManager");
}
