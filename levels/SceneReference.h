#pragma once
// A scene chosen by its build-list path ("scenes/Level01.scene.json").

#include <string>

#include "engine/core/Reflect.h"

struct SceneReference {
    std::string scenePath;

    void Reflect(engine::FieldVisitor& v) { v.Field("scenePath", scenePath); }
};
