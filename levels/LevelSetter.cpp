/*
 * Stores the chosen level, asks for a restart and hides the panel.
 */
#include "levels/LevelSetter.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventRunner.h"
#include "levels/LevelManager.h"

void LevelSetter::SetLevel(int32_t selectedlevel) {
    if (selectedlevel < 0) {
        engine::Log("LevelSetter: ignoring the negative level " + std::to_string(selectedlevel));
        return;
    }
    // Stored before the restart is raised, so a listener that reads the key meanwhile finds the
    // new level.
    engine::Prefs::SetInt(LevelManager::kLevelKey, selectedlevel);
    Tandrix::Managers::Events::EventRunner::LevelRestart();
    if (engine::Transform* panel = transform().parent()) panel->sceneObject().SetActive(false);
}
