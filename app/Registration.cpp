#include "app/Registration.h"

#include "engine/anim/AnimTypes.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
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
    Tandrix::RegisterFrameworkTypes();
    Tandrix::Utility::RegisterUtilityTypes();
}

}  // namespace app
