/*
 * Turns level events into a window title. Update finds the event bus and registers three handlers
 * on it; these keep the level number and whether it has ended, and pass each new text to the
 * callback given at construction. ended_ starts true, so a result that comes before the first
 * LevelStart changes nothing.
 */
#include "app/LevelTitle.h"

#include "framework/events/EventHandler.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

namespace app {

using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;
using Tandrix::Managers::Events::IntArgs;

LevelTitle::LevelTitle(std::function<void(const std::string&)> setTitle) : setTitle_(std::move(setTitle)) {}

LevelTitle::~LevelTitle() {
    // The handlers are taken off only if the current bus is the one they were put on. bus_ may
    // name a bus that is gone, so it is compared and not dereferenced.
    if (auto* bus = EventRunner::Bus(); bus && bus == bus_) {
        bus->Unregister(EventTypes::LevelStart, EventHandler::Of(this, &LevelTitle::OnLevelStart));
        bus->Unregister(EventTypes::LevelSuccess, EventHandler::Of(this, &LevelTitle::OnLevelSuccess));
        bus->Unregister(EventTypes::LevelFail, EventHandler::Of(this, &LevelTitle::OnLevelFail));
    }
}

void LevelTitle::Update() {
    auto* bus = EventRunner::Bus();
    // A bus with a new address gets its own set of handlers; one that already has them is left
    // alone, so the calls below do not repeat every frame.
    if (!bus || bus == bus_) return;
    bus_ = bus;
    // Persistent, like the managers' handlers: the title outlives every level.
    bus->Register(EventTypes::LevelStart, EventHandler::Of(this, &LevelTitle::OnLevelStart));
    bus->Register(EventTypes::LevelSuccess, EventHandler::Of(this, &LevelTitle::OnLevelSuccess));
    bus->Register(EventTypes::LevelFail, EventHandler::Of(this, &LevelTitle::OnLevelFail));
}

// LevelStart carries the stored "Level": the number of levels completed.
void LevelTitle::OnLevelStart(IntArgs* args) {
    level_ = args->value + 1;
    ended_ = false;
    Set("Brick Isles - level " + std::to_string(level_));
}

// The first result of a level stands, as in the menus.
void LevelTitle::OnLevelSuccess(EventArgs*) {
    if (ended_) return;
    ended_ = true;
    Set("Brick Isles - level " + std::to_string(level_) + " won");
}

void LevelTitle::OnLevelFail(EventArgs*) {
    if (ended_) return;
    ended_ = true;
    Set("Brick Isles - level " + std::to_string(level_) + " lost");
}

void LevelTitle::Set(std::string title) {
    title_ = std::move(title);
    if (setTitle_) setTitle_(title_);
}

}  // namespace app
