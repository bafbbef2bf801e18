#pragma once
// A runtime with a root manager and its bus (the full start-up is not run), a temporary profile,
// and the camera types registered; helpers build a four-view rig.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Profile.h"
#include "engine/render/RenderTypes.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"
#include "presentation/camera/CameraTypes.h"
#include "presentation/effects/EffectsTypes.h"
#include "engine/anim/AnimTypes.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace camtest {
using ::test::TempProfile;

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventManager;
using Tandrix::Managers::Events::EventTypes;
using Tandrix::Managers::Events::IntArgs;


class CameraTest : public TempProfile, public test::WorldTest {
protected:
    CameraTest() {
        engine::RegisterRenderTypes();
        engine::RegisterVcamTypes();
        Tandrix::RegisterFrameworkTypes();
        RegisterCameraTypes();
        engine::RegisterAnimTypes();  // the rig carries the result effects
        RegisterEffectsTypes();
        root = Make("MainManager")->AddComponent<Tandrix::Managers::MainManager>();
        root->SetEnabled(false);  // the tests start the parts themselves
        root->eventManager = std::make_unique<EventManager>();
        root->eventManager->Initialize();
    }

    EventManager& Bus() { return *root->eventManager; }
    void Raise(EventTypes t, EventArgs* args = nullptr) { Bus().InvokeEvent(t, args); }

    // Four virtual cameras, the first one active as a level would author it.
    std::vector<engine::VirtualCamera*> MakeViews() {
        std::vector<engine::VirtualCamera*> cams;
        for (const char* n : {"CM Overview", "CM Gameplay", "CM Fail", "CM Heal"}) {
            engine::SceneObject* o = Make(n);
            cams.push_back(o->AddComponent<engine::VirtualCamera>());
            if (cams.size() > 1) o->SetActive(false);
        }
        return cams;
    }
    // Index of the one active view, -1 for none, -2 for several.
    static int ActiveView(const std::vector<engine::VirtualCamera*>& cams) {
        int found = -1;
        for (size_t i = 0; i < cams.size(); ++i)
            if (cams[i]->sceneObject().activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }

    Tandrix::Managers::MainManager* root = nullptr;
};

}  // namespace camtest
