/*
 * Ties arena events to the level's cameras. Heal events switch between two views, while a bridge
 * event runs BridgeView, which turns the gameplay view to a yaw looked up by BridgeYaw.
 */
#include "arena/ArenaCameraViews.h"

#include "arena/ArenaEvents.h"

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::IntArgs;

namespace ArenaCameraViews {

void Register(CameraSystem& cameras) {
    cameras.ShowViewOn(ArenaEvents::HealStart, kHeal);
    cameras.ShowViewOn(ArenaEvents::Healdone, CameraSystem::kGameplay);
    cameras.ReactTo(ArenaEvents::BridgeView, &BridgeView);
}

bool BridgeYaw(int viewAngle, float& yaw) {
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

void BridgeView(CameraSystem& cameras, EventArgs* args) {
    auto* value = dynamic_cast<IntArgs*>(args);
    if (!value) return;
    float yaw = 0;
    // An unlisted angle leaves before the camera look-up, so the view stays as it was.
    if (!BridgeYaw(value->value, yaw)) return;
    engine::VirtualCamera* gameplay = cameras.CameraAt(CameraSystem::kGameplay, "the bridge view");
    if (!gameplay) return;
    // The turn takes a full set of angles, so the current roll is passed back in.
    cameras.TurnView(CameraSystem::kGameplay,
                     engine::Vector3{kBridgePitch, yaw, gameplay->transform().eulerAngles().z}, kBridgeTurnTime);
}

}  // namespace ArenaCameraViews
