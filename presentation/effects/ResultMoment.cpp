/*
 * Listens on the event bus for a level's start, win and loss, and plays the matching particle
 * systems. The three handlers share ended_: the first result sets it, which blocks later ones
 * until the next start clears it.
 */
#include "presentation/effects/ResultMoment.h"

#include "engine/core/Log.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventTypes;

void ResultMoment::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("confetti", confetti);
    v.Field("gloom", gloom);
}

void ResultMoment::OnSceneLoadComplete() {
    auto* bus = Tandrix::Managers::Events::EventRunner::Bus();
    if (!bus) return;
    auto add = [&](EventTypes type, const EventHandler& h) {
        // Dropping the handler before adding it keeps a repeated scene load from registering it
        // twice.
        bus->Unregister(type, h);
        bus->Register(type, h, true);
    };
    add(EventTypes::LevelStart, EventHandler::Of(this, &ResultMoment::Started));
    add(EventTypes::LevelSuccess, EventHandler::Of(this, &ResultMoment::Won));
    add(EventTypes::LevelFail, EventHandler::Of(this, &ResultMoment::Lost));
}

void ResultMoment::Started(EventArgs*) { ended_ = false; }

void ResultMoment::Won(EventArgs*) {
    if (ended_) return;
    ended_ = true;
    // Empty references in the list are skipped.
    for (auto& p : confetti)
        if (engine::ParticleSystem* ps = p.get()) ps->Play();
}

void ResultMoment::Lost(EventArgs*) {
    if (ended_) return;
    ended_ = true;
    for (auto& p : gloom)
        if (engine::ParticleSystem* ps = p.get()) ps->Play();
}
