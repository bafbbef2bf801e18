#pragma once
// Boot helper for "EmptyScene": clears every other scene but the manager scene, makes sure the
// manager scene is loaded, starts the root manager (once) and then removes "EmptyScene".

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

class SceneUnloader : public engine::Behaviour {
public:
    void Start() override;
    engine::Routine UnloadScenes();
};
