#include "app/Registration.h"

#include "arena/ArenaTypes.h"
#include "characters/CharactersTypes.h"
#include "economy/EconomyTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/FrameworkTypes.h"
#include "levels/LevelsTypes.h"
#include "menus/MenusTypes.h"
#include "presentation/camera/CameraTypes.h"
#include "presentation/effects/EffectsTypes.h"
#include "services/ServicesTypes.h"
#include "services/audio/AudioManagerTypes.h"
#include "services/input/InputTypes.h"
#include "tools/UtilityTypes.h"
#include "tools/debugger/DebuggerTypes.h"

namespace app {

Tandrix::GameDescription BrickIsles() {
    Tandrix::GameDescription game;
    game.name = "Brick Isles";
    game.profileFolder = "brick-isles";
    return game;
}

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Engine layers first: game types refer to their enums and components.
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    engine::RegisterUiTypes();
    engine::RegisterVcamTypes();
    // Then the game, in its dependency order.
    Tandrix::RegisterFrameworkTypes();
    Tandrix::Utility::RegisterUtilityTypes();
    Tandrix::Utility::Debugger::RegisterDebuggerTypes();
    Tandrix::RegisterServicesTypes();
    RegisterInputTypes();
    RegisterLevelsTypes();
    RegisterArenaTypes();
    RegisterCharactersTypes();
    RegisterEconomyTypes();
    RegisterMenusTypes();
    RegisterEffectsTypes();
    RegisterCameraTypes();
    Tandrix::Managers::RegisterAudioManagerTypes();
}

}  // namespace app
