/*
 * Passes debug actions straight to static calls; stored settings go first, so the restart begins
 * without them.
 */
#include "arena/TriggerSuccess.h"

#include "engine/platform/Prefs.h"
#include "framework/events/EventRunner.h"

void TriggerSuccess::Win() { Tandrix::Managers::Events::EventRunner::LevelSuccess(); }

void TriggerSuccess::ResetAll() {
    engine::Prefs::DeleteAll();
    Tandrix::Managers::Events::EventRunner::LevelRestart();
}
