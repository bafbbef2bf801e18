#include "presentation/camera/CameraSystem.h"

#include <string>

#include "engine/core/Log.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;

void CameraSystem::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("Vcams", Vcams);
}

void CameraSystem::AddLevelHandler(EventTypes kind, const EventHandler& handler) {
    auto* bus = EventRunner::Bus();
    if (!bus) return;
    bus->Unregister(kind, handler);
    bus->Register(kind, handler, true);
}

void CameraSystem::OnSceneLoadComplete() {
    if (!EventRunner::Bus()) {
        engine::Log("CameraSystem: no event bus; the views will not follow the level");
        return;
    }
    AddLevelHandler(EventTypes::LevelStart, EventHandler::Of(this, &CameraSystem::LevelStarted));
    AddLevelHandler(EventTypes::LevelFail, EventHandler::Of(this, &CameraSystem::LevelFailed));
    AddLevelHandler(EventTypes::LevelLoaded, EventHandler::Of(this, &CameraSystem::LevelLoaded));
    std::vector<engine::Component*> parts;
    sceneObject().GetComponents(parts);
    for (engine::Component* c : parts)
        if (auto* rules = dynamic_cast<CameraViewRules*>(c)) rules->RegisterViews(*this);
}

engine::VirtualCamera* CameraSystem::CameraAt(int index, const char* purpose) const {
    if (index < 0 || index >= static_cast<int>(Vcams.size()) || !Vcams[index]) {
        engine::Log(std::string("CameraSystem: no camera at index ") + std::to_string(index) + " (" +
                    std::to_string(Vcams.size()) + " in Vcams) for " + purpose);
        return nullptr;
    }
    return Vcams[index].get();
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
