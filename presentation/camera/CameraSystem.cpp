#include "presentation/camera/CameraSystem.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventTypes;
using Tandrix::Managers::Events::IntArgs;

void CameraSystem::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("Vcams", Vcams);
}

void CameraSystem::OnSceneLoadComplete() {
    auto* bus = Tandrix::Managers::Events::EventRunner::Bus();
    if (!bus) {
        engine::Log("CameraSystem: no event bus; the views will not follow the level");
        return;
    }
    // The pass may run twice before a sweep (a reload of the same scene): never double up.
    auto add = [&](EventTypes type, const EventHandler& h) {
        bus->Unregister(type, h);
        bus->Register(type, h, true);
    };
    add(EventTypes::LevelStart, EventHandler::Of(this, &CameraSystem::LevelStarted));
    add(EventTypes::LevelFail, EventHandler::Of(this, &CameraSystem::LevelFailed));
    add(EventTypes::LevelLoaded, EventHandler::Of(this, &CameraSystem::LevelLoaded));
    add(EventTypes::HealStart, EventHandler::Of(this, &CameraSystem::HealStart));
    add(EventTypes::Healdone, EventHandler::Of(this, &CameraSystem::HealDone));
    add(EventTypes::BridgeView, EventHandler::Of(this, &CameraSystem::BridgeView));
}

void CameraSystem::ChangeCamera(int index) {
    // Checked first: a bad index must not leave the level with no view at all.
    if (index < 0 || index >= static_cast<int>(Vcams.size()) || !Vcams[index]) {
        engine::Log("CameraSystem: no camera at index " + std::to_string(index) + " (" +
                    std::to_string(Vcams.size()) + " in Vcams); the view stays");
        return;
    }
    for (auto& cam : Vcams)
        if (engine::VirtualCamera* c = cam.get()) c->sceneObject().SetActive(false);
    Vcams[index]->sceneObject().SetActive(true);
}

void CameraSystem::LevelLoaded(EventArgs*) {
    ChangeCamera(kOverview);
}
void CameraSystem::LevelStarted(EventArgs*) {
    ChangeCamera(kGameplay);
}
void CameraSystem::LevelFailed(EventArgs*) {
    ChangeCamera(kFail);
}
void CameraSystem::HealStart(EventArgs*) {
    ChangeCamera(kHeal);
}
void CameraSystem::HealDone(EventArgs*) {
    ChangeCamera(kGameplay);
}

bool CameraSystem::BridgeYaw(int viewAngle, float& yaw) {
    switch (viewAngle) {
        case 0:
            yaw = 0.0f;
            return true;
        case 30:
            yaw = 15.0f;
            return true;
        case -30:
            yaw = -15.0f;
            return true;
        default:
            return false;
    }
}

void CameraSystem::BridgeView(EventArgs* args) {
    auto* value = dynamic_cast<IntArgs*>(args);
    if (!value) return;
    float yaw = 0;
    if (!BridgeYaw(value->value, yaw)) return;
    if (kGameplay >= static_cast<int>(Vcams.size()) || !Vcams[kGameplay]) {
        engine::Log("CameraSystem: no gameplay camera (Vcams[1]) to turn for the bridge view");
        return;
    }
    engine::Transform& t = Vcams[kGameplay]->transform();
    // A newer bridge turn replaces one still running rather than fighting it.
    bridgeTween_.Kill(false);
    bridgeTween_ =
        engine::Tween::Rotate(t, engine::Vector3{kBridgePitch, yaw, t.eulerAngles().z}, kBridgeTurnTime);
}
