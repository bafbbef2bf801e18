#include "app/Registration.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/FrameworkTypes.h"
#include "tools/UtilityTypes.h"

namespace app {

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    engine::RegisterUiTypes();
    engine::RegisterVcamTypes();
    Tandrix::RegisterFrameworkTypes();
    Tandrix::Utility::RegisterUtilityTypes();
}

}  // namespace app
