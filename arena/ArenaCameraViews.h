#pragma once
// The arena's views on the camera rig: the heal view (Vcams[3]) while the player stands on a heal
// pad, and the gameplay view turned towards a bridge while the player stands at one. Sits beside
// the CameraSystem, which registers these handlers with its own.

#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"
#include "framework/events/EventArgs.h"
#include "presentation/camera/CameraSystem.h"

class ArenaCameraViews : public engine::Behaviour, public CameraViewRules {
public:
    static constexpr int kHeal = 3;
    static constexpr float kBridgePitch = 40.0f;
    static constexpr float kBridgeTurnTime = 0.35f;

    void RegisterViews(CameraSystem& cameras) override;

    void HealStart(Tandrix::Managers::Events::EventArgs* args);
    void HealDone(Tandrix::Managers::Events::EventArgs* args);
    // Takes an IntArgs with the bridge area's view angle: 0, 30 or -30 turn the gameplay view to
    // yaw 0, 15 or -15 at pitch 40; any other value or record is ignored.
    void BridgeView(Tandrix::Managers::Events::EventArgs* args);

    // The yaw for a bridge view angle, or false when the angle has no view.
    static bool BridgeYaw(int viewAngle, float& yaw);

private:
    engine::Ref<CameraSystem> cameras_;
    engine::TweenHandle bridgeTween_;
};
