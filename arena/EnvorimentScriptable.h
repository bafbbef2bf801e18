#pragma once
// The floor materials a level picks its island floor from.

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"

class EnvorimentScriptable : public engine::Asset {
public:
    std::vector<engine::Ref<engine::Material>> _floorMats;

    void Reflect(engine::FieldVisitor& v) override { v.Field("_floorMats", _floorMats); }
};
