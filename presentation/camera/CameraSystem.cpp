/*
 * Binds level events to camera views. OnSceneLoadComplete registers the three built-in handlers,
 * then calls each installed GameViews function, which can add handlers through ShowViewOn and
 * ReactTo. Those handlers live in gameHandlers_ as records that, when their event is raised,
 * either call a reaction or switch the view. Switching goes through ChangeCamera, which leaves one
 * camera object of the list active. OnDestroy takes the game's records off the bus.
 */
#include "presentation/camera/CameraSystem.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;

// One of a game's handlers: its owner is not an engine object, so the camera system takes it off
// the bus when it goes.
struct CameraSystem::GameHandler {
    CameraSystem* cameras;
    EventTypes kind;
    // Read only when react is null; ReactTo stores -1 here.
    int view;
    Reaction react;
    void On(EventArgs* args) {
        if (react)
            react(*cameras, args);
        else
            cameras->ChangeCamera(view);
    }
    // Binds the record's own address, so a registered record must not move. gameHandlers_
    // therefore holds pointers, which stay valid when the vector grows.
    EventHandler Handler() { return EventHandler::Of(this, &GameHandler::On); }
};

namespace {
// A function-local static is built on first use, so views can be installed even from another
// file's static initialiser.
std::vector<CameraSystem::GameViews>& InstalledViews() {
    static std::vector<CameraSystem::GameViews> views;
    return views;
}
}  // namespace

// Constructor and destructor are defined here because GameHandler is complete only in this file,
// and destroying the unique_ptr elements needs the complete type.
CameraSystem::CameraSystem() = default;
CameraSystem::~CameraSystem() = default;

void CameraSystem::AddGameViews(GameViews views) {
    auto& all = InstalledViews();
    if (views && std::find(all.begin(), all.end(), views) == all.end()) all.push_back(views);
}

void CameraSystem::RemoveGameViews(GameViews views) {
    auto& all = InstalledViews();
    all.erase(std::remove(all.begin(), all.end(), views), all.end());
}

void CameraSystem::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("Vcams", Vcams);
}

void CameraSystem::OnSceneLoadComplete() {
    auto* bus = EventRunner::Bus();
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
    for (GameViews views : InstalledViews()) views(*this);
}

void CameraSystem::OnDestroy() {
    // Unregistering comes before the clear: the other way round, the bus would be left with
    // handlers bound to freed records.
    if (auto* bus = EventRunner::Bus())
        for (auto& h : gameHandlers_) bus->Unregister(h->kind, h->Handler());
    gameHandlers_.clear();
}

// Returns the existing record for an equal request, so a second pass yields the same handler and
// AddGameHandler can unregister it before registering. A fresh record each time would leave the
// old one firing beside it.
CameraSystem::GameHandler& CameraSystem::HandlerFor(EventTypes kind, int view, Reaction react) {
    for (auto& h : gameHandlers_)
        if (h->kind == kind && h->view == view && h->react == react) return *h;
    gameHandlers_.push_back(std::make_unique<GameHandler>(GameHandler{this, kind, view, react}));
    return *gameHandlers_.back();
}

void CameraSystem::AddGameHandler(GameHandler& h) {
    auto* bus = EventRunner::Bus();
    if (!bus) return;
    bus->Unregister(h.kind, h.Handler());
    bus->Register(h.kind, h.Handler(), true);
}

void CameraSystem::ShowViewOn(EventTypes kind, int index) {
    AddGameHandler(HandlerFor(kind, index, nullptr));
}

void CameraSystem::ReactTo(EventTypes kind, Reaction react) {
    if (react) AddGameHandler(HandlerFor(kind, -1, react));
}

engine::VirtualCamera* CameraSystem::CameraAt(int index, const char* purpose) const {
    if (index < 0 || index >= static_cast<int>(Vcams.size()) || !Vcams[index]) {
        engine::Log(std::string("CameraSystem: no camera at index ") + std::to_string(index) + " (" +
                    std::to_string(Vcams.size()) + " in Vcams) for " + purpose);
        return nullptr;
    }
    return Vcams[index].get();
}

void CameraSystem::TurnView(int index, engine::Vector3 euler, float seconds) {
    engine::VirtualCamera* cam = CameraAt(index, "a turn of the view");
    if (!cam) return;
    // The earlier turn is stopped before the new one starts, and only after the camera was found,
    // so a bad index leaves a running turn alone.
    turn_.Kill(false);
    turn_ = engine::Tween::Rotate(cam->transform(), euler, seconds);
}

void CameraSystem::ChangeCamera(int index) {
    // Checked first: a bad index must not leave the level with no view at all.
    if (index < 0 || index >= static_cast<int>(Vcams.size()) || !Vcams[index]) {
        engine::Log("CameraSystem: no camera at index " + std::to_string(index) + " (" +
                    std::to_string(Vcams.size()) + " in Vcams); the view stays");
        return;
    }
    // The wanted camera is switched on last, so one listed twice still ends active; asking for the
    // view already shown turns its object off and on again.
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
