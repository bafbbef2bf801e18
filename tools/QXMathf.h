#pragma once
// Value remapping and nearest-object search.

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace Tandrix::Utility {

class QXMathf {
public:
    // Maps currentValue from [x1, y1] onto [x2, y2], clamped; an empty input range gives x2.
    static float Remap(float currentValue, float x1, float y1, float x2, float y2) {
        float t = 0.0f;
        if (x1 != y1) t = engine::Mathf::Clamp01((currentValue - x1) / (y1 - x1));
        return (y2 - x2) * t + x2;
    }

    // The component whose object is nearest to position; ties keep the earlier one. An empty
    // list gives none instead of failing.
    template <class T>
    static T* FindClosest(engine::Vector3 position, const std::vector<T*>& objects) {
        if (objects.empty()) return nullptr;
        T* best = objects[0];
        float bestDistance = Distance(position, *best);
        for (size_t i = 1; i < objects.size(); ++i) {
            float d = Distance(position, *objects[i]);
            if (d < bestDistance) {
                best = objects[i];
                bestDistance = d;
            }
        }
        return best;
    }

private:
    template <class T>
    static float Distance(engine::Vector3 p, const T& c) {
        engine::Vector3 d = c.transform().position() - p;
        return engine::Mathf::Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
};

}  // namespace Tandrix::Utility
