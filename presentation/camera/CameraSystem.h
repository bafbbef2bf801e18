#pragma once
// Switches the level's authored views on level events: 0 level overview (LevelLoaded), 1 gameplay
// (LevelStart), 2 fail (LevelFail). A game adds its own views and turns through components on the
// same object that implement CameraViewRules.
//
// The handlers are registered in the initialisation pass that runs inside the LevelLoaded
// dispatch, so the LevelLoaded handler first fires on the next load: at load time the view is the
// one authored active in the level.

#include <vector>

#include "engine/vcam/VirtualCamera.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventHandler.h"
#include "framework/events/EventTypes.h"
#include "framework/utility/QXMonoBehaviour.h"

class CameraSystem;

// A game's own view changes. The camera system calls each one on its object right after its own
// registrations, so their handlers keep that place in each kind's order.
class CameraViewRules {
public:
    virtual ~CameraViewRules() = default;
    virtual void RegisterViews(CameraSystem& cameras) = 0;
};

class CameraSystem : public Tandrix::Utility::QXMonoBehaviour {
public:
    static constexpr int kOverview = 0, kGameplay = 1, kFail = 2;

    std::vector<engine::Ref<engine::VirtualCamera>> Vcams;

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;

    // Deactivates every camera's object in order, then activates Vcams[index]'s. An index outside
    // Vcams, or one whose camera is gone, changes nothing (one log line).
    void ChangeCamera(int index);
    // The camera at index, or nullptr (one log line naming `purpose`).
    engine::VirtualCamera* CameraAt(int index, const char* purpose) const;

    // A level-scoped handler; a second pass before the sweep (a reload of the same scene) does not
    // double it. Nothing without a bus.
    void AddLevelHandler(Tandrix::Managers::Events::EventTypes kind,
                         const Tandrix::Managers::Events::EventHandler& handler);

    void LevelLoaded(Tandrix::Managers::Events::EventArgs* args);
    void LevelStarted(Tandrix::Managers::Events::EventArgs* args);
    void LevelFailed(Tandrix::Managers::Events::EventArgs* args);
};
