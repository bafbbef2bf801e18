#pragma once
// The arena's views on the level's camera rig: the heal view (Vcams[3]) while the player stands on
// a heal pad, and the gameplay view turned towards a bridge while the player stands at one.
// Installed on the camera systems by the arena's type registration.

#include "framework/events/EventArgs.h"
#include "presentation/camera/CameraSystem.h"

namespace ArenaCameraViews {

inline constexpr int kHeal = 3;
inline constexpr float kBridgePitch = 40.0f;
inline constexpr float kBridgeTurnTime = 0.35f;

// Registers the arena's views on one camera system (see CameraSystem::AddGameViews).
void Register(CameraSystem& cameras);

// Takes an IntArgs with the bridge area's view angle: 0, 30 or -30 turn the gameplay view to yaw
// 0, 15 or -15 at pitch 40, keeping its roll; any other value or record is ignored.
void BridgeView(CameraSystem& cameras, Tandrix::Managers::Events::EventArgs* args);

// The yaw for a bridge view angle, or false when the angle has no view.
bool BridgeYaw(int viewAngle, float& yaw);

}  // namespace ArenaCameraViews
