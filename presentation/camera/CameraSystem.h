#pragma once
// Switches the level's four authored views on level events, and turns the gameplay view towards
// a bridge while the player stands at one.
//
// Vcams by index: 0 level overview (LevelLoaded), 1 gameplay (LevelStart, Healdone), 2 fail
// (LevelFail), 3 heal (HealStart). The handlers are registered in the initialisation pass that
// runs inside the LevelLoaded dispatch, so the LevelLoaded handler first fires on the next load:
// at load time the view is the one authored active in the level.

#include <vector>

#include "engine/tween/TweenHandle.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

class CameraSystem : public Tandrix::Utility::QXMonoBehaviour {
public:
    static constexpr int kOverview = 0, kGameplay = 1, kFail = 2, kHeal = 3;
    static constexpr float kBridgePitch = 40.0f;
    static constexpr float kBridgeTurnTime = 0.35f;

    std::vector<engine::Ref<engine::VirtualCamera>> Vcams;

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;

    // Deactivates every camera's object in order, then activates Vcams[index]'s. An index outside
    // Vcams, or one whose camera is gone, changes nothing (one log line).
    void ChangeCamera(int index);

    void LevelLoaded(Tandrix::Managers::Events::EventArgs* args);
    void LevelStarted(Tandrix::Managers::Events::EventArgs* args);
    void LevelFailed(Tandrix::Managers::Events::EventArgs* args);
    void HealStart(Tandrix::Managers::Events::EventArgs* args);
    void HealDone(Tandrix::Managers::Events::EventArgs* args);
    // Takes an IntArgs with the bridge area's view angle: 0, 30 or -30 turn the gameplay view to
    // yaw 0, 15 or -15 at pitch 40; any other value or record is ignored.
    void BridgeView(Tandrix::Managers::Events::EventArgs* args);

    // The yaw for a bridge view angle, or false when the angle has no view.
    static bool BridgeYaw(int viewAngle, float& yaw);

private:
    engine::TweenHandle bridgeTween_;
};
