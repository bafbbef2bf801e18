#include "arena/ArenaCameraViews.h"

#include "arena/ArenaEvents.h"
#include "engine/tween/Tween.h"

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::IntArgs;

void ArenaCameraViews::RegisterViews(CameraSystem& cameras) {
    cameras_ = &cameras;
    cameras.AddLevelHandler(ArenaEvents::HealStart, EventHandler::Of(this, &ArenaCameraViews::HealStart));
    cameras.AddLevelHandler(ArenaEvents::Healdone, EventHandler::Of(this, &ArenaCameraViews::HealDone));
    cameras.AddLevelHandler(ArenaEvents::BridgeView, EventHandler::Of(this, &ArenaCameraViews::BridgeView));
}

void ArenaCameraViews::HealStart(EventArgs*) {
    if (CameraSystem* c = cameras_.get()) c->ChangeCamera(kHeal);
}

void ArenaCameraViews::HealDone(EventArgs*) {
    if (CameraSystem* c = cameras_.get()) c->ChangeCamera(CameraSystem::kGameplay);
}

bool ArenaCameraViews::BridgeYaw(int viewAngle, float& yaw) {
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

void ArenaCameraViews::BridgeView(EventArgs* args) {
    auto* value = dynamic_cast<IntArgs*>(args);
    if (!value) return;
    float yaw = 0;
    if (!BridgeYaw(value->value, yaw)) return;
    CameraSystem* cameras = cameras_.get();
    engine::VirtualCamera* gameplay = cameras ? cameras->CameraAt(CameraSystem::kGameplay, "the bridge view") : nullptr;
    if (!gameplay) return;
    engine::Transform& t = gameplay->transform();
    // A newer bridge turn replaces one still running rather than fighting it.
    bridgeTween_.Kill(false);
    bridgeTween_ =
        engine::Tween::Rotate(t, engine::Vector3{kBridgePitch, yaw, t.eulerAngles().z}, kBridgeTurnTime);
}
