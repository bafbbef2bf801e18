#pragma once
// Marks the root of a level template; its copy reports itself in the initialisation pass.

#include "framework/utility/QXMonoBehaviour.h"

class LevelPrefab : public Tandrix::Utility::QXMonoBehaviour {
public:
    void OnSceneLoadComplete() override;
    // Nothing to release.
    void Dispose() {}
};
