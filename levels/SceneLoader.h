#pragma once
// Boot helper: on its first frame replaces all scenes by sceneNames[Level mod count], or by the
// first name when no progress is stored.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

class SceneLoader : public engine::Behaviour {
public:
    std::vector<std::string> sceneNames;

    void Start() override;
    void Reflect(engine::FieldVisitor& v) override { v.Field("sceneNames", sceneNames); }
};
