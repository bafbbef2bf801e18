#pragma once
// Switches the level's authored views on level events: 0 level overview (LevelLoaded), 1 gameplay
// (LevelStart), 2 fail (LevelFail). A game adds its own views and turns (see AddGameViews).
//
// The handlers are registered in the initialisation pass that runs inside the LevelLoaded
// dispatch, so the LevelLoaded handler first fires on the next load: at load time the view is the
// one authored active in the level.

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"
#include "engine/vcam/VirtualCamera.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventTypes.h"
#include "framework/utility/QXMonoBehaviour.h"

class CameraSystem : public Tandrix::Utility::QXMonoBehaviour {
public:
    static constexpr int kOverview = 0, kGameplay = 1, kFail = 2;

    std::vector<engine::Ref<engine::VirtualCamera>> Vcams;

    CameraSystem();
    ~CameraSystem() override;

    // A game's own views, installed once at start-up (with its types): each is called on every
    // camera system right after its own registrations, so their handlers keep that place in each
    // kind's order. Installing the same function again keeps one.
    using GameViews = void (*)(CameraSystem&);
    static void AddGameViews(GameViews views);
    static void RemoveGameViews(GameViews views);

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;
    void OnDestroy() override;

    // Deactivates every camera's object in order, then activates Vcams[index]'s. An index outside
    // Vcams, or one whose camera is gone, changes nothing (one log line).
    void ChangeCamera(int index);
    // The camera at index, or nullptr (one log line naming `purpose`).
    engine::VirtualCamera* CameraAt(int index, const char* purpose) const;
    // Turns Vcams[index] to `euler` over `seconds`; a newer turn replaces one still running rather
    // than fighting it. A missing camera changes nothing (one log line).
    void TurnView(int index, engine::Vector3 euler, float seconds);

    // For a game's views: level-scoped handlers owned by this camera system (gone with it), not
    // doubled by a second pass before the sweep. Nothing without a bus.
    // Shows Vcams[index] when `kind` is raised.
    void ShowViewOn(Tandrix::Managers::Events::EventTypes kind, int index);
    // Calls `react` with this camera system and the raised record.
    using Reaction = void (*)(CameraSystem&, Tandrix::Managers::Events::EventArgs*);
    void ReactTo(Tandrix::Managers::Events::EventTypes kind, Reaction react);

    void LevelLoaded(Tandrix::Managers::Events::EventArgs* args);
    void LevelStarted(Tandrix::Managers::Events::EventArgs* args);
    void LevelFailed(Tandrix::Managers::Events::EventArgs* args);

private:
    struct GameHandler;
    GameHandler& HandlerFor(Tandrix::Managers::Events::EventTypes kind, int view, Reaction react);
    void AddGameHandler(GameHandler& h);

    std::vector<std::unique_ptr<GameHandler>> gameHandlers_;
    engine::TweenHandle turn_;
};
