#pragma once
// Boot helper for the empty scene (GameDescription::emptyScene): clears every other scene but the
// manager scene, makes sure the manager scene is loaded, starts the root manager (once) and then
// removes the empty scene.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

class SceneUnloader : public engine::Behaviour {
public:
    void Start() override;
    engine::Routine UnloadScenes();
};
