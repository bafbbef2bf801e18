#pragma once
// The pool table: one entry per PoolID, in value order.

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace Tandrix::Managers {

struct PoolObject {
    engine::Ref<engine::SceneObject> objectPrefab;  // the template; must carry a PoolElement
    std::string poolName;                           // the PoolID name this entry serves
    int32_t objectCount = 0;                        // copies made at start-up
    bool goBackOnDisable = false;                   // copies return to their queue when deactivated

    // Authoring hook; nothing to do at run time.
    void OnPrefabSet() {}

    void Reflect(engine::FieldVisitor& v) {
        v.Field("objectPrefab", objectPrefab);
        v.Field("poolName", poolName);
        v.Field("objectCount", objectCount);
        v.Field("goBackOnDisable", goBackOnDisable);
    }
};

class ScriptablePooling : public engine::Asset {
public:
    std::vector<PoolObject> poolObjects;

    void Reflect(engine::FieldVisitor& v) override { v.Field("poolObjects", poolObjects); }
};

}  // namespace Tandrix::Managers
