#pragma once
// Behaviours that need a defined start order derive from QXMonoBehaviour and do their set-up in
// OnSceneLoadComplete. Initialize() calls it once per level load for every such behaviour of all
// loaded scenes (inactive objects included), in ascending priorityLevel. The order among equal
// priorities is not defined; nothing may rely on it.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Tandrix::Utility {

class QXMonoBehaviour : public engine::Behaviour {
public:
    int32_t priorityLevel = 0;

    // The behaviours found by the last Initialize, in the order they were initialised.
    static std::vector<engine::Ref<QXMonoBehaviour>> SceneMonos;
    // Writes "Initializing :... <object>-Priority:<n>" per behaviour when set.
    static bool LoggingOn;

    virtual void OnSceneLoadComplete() = 0;

    // The initialisation pass. A failing OnSceneLoadComplete stops it and reaches the caller.
    static void Initialize();
    static void setLog(bool logOn) { LoggingOn = logOn; }

    void Reflect(engine::FieldVisitor& v) override;
};

// Ascending priorityLevel.
struct QXMonoComparetor {
    static int Compare(const QXMonoBehaviour& x, const QXMonoBehaviour& y) {
        if (x.priorityLevel > y.priorityLevel) return 1;
        if (x.priorityLevel < y.priorityLevel) return -1;
        return 0;
    }
    bool operator()(const QXMonoBehaviour* x, const QXMonoBehaviour* y) const { return Compare(*x, *y) < 0; }
};

}  // namespace Tandrix::Utility
