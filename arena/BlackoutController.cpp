/*
 * Turns selection calls and bus events into fades of one material float. Selected and DeSelected
 * set a fixed start value, Blacout reads the one the material shows, and Colorize goes on from the
 * current one; FadeTo then runs the tween that writes colorachange and pushes it to the material
 * through UpdateColor. Start has to come first, as it finds the mesh and registers the two bus
 * handlers.
 */
#include "arena/BlackoutController.h"

#include <stdexcept>

#include "arena/ArenaEvents.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"

using Tandrix::Managers::MainManager;
using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;

void BlackoutController::Reflect(engine::FieldVisitor& v) {
    v.Field("mesh", mesh);
    v.Field("colorachange", colorachange);
    v.Field("keepColors", keepColors);
    v.Field("canchangecolor", canchangecolor);
}

void BlackoutController::Start() {
    mesh = GetComponent<engine::MeshRenderer>();
    colorachange = 1;
    auto* bus = MainManager::Instance()->EventManager();
    if (!bus) throw std::logic_error("BlackoutController.Start: the event bus does not exist yet");
    // Level-scoped: the level-end sweep removes them.
    bus->Register(ArenaEvents::Blackout, EventHandler::Of(this, &BlackoutController::Blacout), true);
    bus->Register(ArenaEvents::Colorize, EventHandler::Of(this, &BlackoutController::Colorize), true);
}

void BlackoutController::UpdateColor() {
    mesh->MaterialAt(1)->SetFloat(kSelectedColor, colorachange);
}

void BlackoutController::FadeTo(float to) {
    // Two running tweens would both write colorachange, so the old one ends before the new one
    // starts.
    fade_.Kill();
    fade_ = engine::Tween::To([this] { return colorachange; }, [this](float x) { colorachange = x; }, to,
                              kFadeSeconds)
                .SetTarget(this)
                .OnUpdate([this] { UpdateColor(); });
}

void BlackoutController::Selected() {
    colorachange = 0;
    FadeTo(1);
}

void BlackoutController::DeSelected() {
    if (canchangecolor) return;
    colorachange = 1;
    FadeTo(0);
}

void BlackoutController::Blacout(EventArgs*) {
    // Read before the keepColors check, so colorachange matches the material even when the
    // blackout is ignored.
    colorachange = mesh->MaterialAt(1)->GetFloat(kSelectedColor);
    if (keepColors) return;
    FadeTo(0.5f);
}

void BlackoutController::Colorize(EventArgs*) {
    FadeTo(1);
}
