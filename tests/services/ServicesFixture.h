#pragma once
// A test world for the services: a temporary profile folder (stored settings never touch the real
// profile), every content type registered, and a fresh event bus.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Profile.h"
#include "engine/render/RenderTypes.h"
#include "arena/ArenaTypes.h"
#include "economy/EconomyTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "services/ServicesTypes.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace test {


class ServicesTest : public TempProfile, public WorldTest {
protected:
    ServicesTest() {
        engine::RegisterRenderTypes();
        engine::RegisterAnimTypes();
        engine::RegisterUiTypes();
        engine::RegisterPhysicsTypes();
        Tandrix::RegisterFrameworkTypes();
        Tandrix::RegisterServicesTypes();
        RegisterEconomyTypes();  // the currency pool templates carry economy behaviours
        RegisterArenaTypes();    // and the brick pool templates arena behaviours
        bus.Initialize();
    }
    Tandrix::Managers::Events::EventManager bus;
};

}  // namespace test
