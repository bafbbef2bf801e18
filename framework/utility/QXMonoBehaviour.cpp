/*
 * Runs the set-up pass: it gathers the behaviours, sorts them by priority and calls those still
 * alive in turn. The list it walks is static and stays readable afterwards, until the next pass
 * replaces it.
 */
#include "framework/utility/QXMonoBehaviour.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Find.h"

namespace Tandrix::Utility {

std::vector<engine::Ref<QXMonoBehaviour>> QXMonoBehaviour::SceneMonos;
bool QXMonoBehaviour::LoggingOn = false;

void QXMonoBehaviour::Reflect(engine::FieldVisitor& v) {
    v.Field("priorityLevel", priorityLevel);
}

void QXMonoBehaviour::Initialize() {
    std::vector<QXMonoBehaviour*> found = engine::FindObjectsOfType<QXMonoBehaviour>(true);
    std::sort(found.begin(), found.end(), QXMonoComparetor{});
    // The raw pointers are sorted and turned into weak references before the first set-up runs,
    // while none of them can have been destroyed by one.
    SceneMonos.assign(found.begin(), found.end());
    // Walk the weak list: a set-up may destroy a behaviour that comes later in the order.
    for (size_t i = 0; i < SceneMonos.size(); ++i) {
        QXMonoBehaviour* mono = SceneMonos[i].get();
        if (!mono) continue;
        if (LoggingOn)
            engine::Log("Initializing :... " + mono->ToString() +
                        "-Priority:" + std::to_string(mono->priorityLevel));
        mono->OnSceneLoadComplete();
    }
}

}  // namespace Tandrix::Utility
