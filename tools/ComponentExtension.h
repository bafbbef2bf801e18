#pragma once
// Components of a type below an object, without the object's own first one.

#include <vector>

#include "engine/core/SceneObject.h"

namespace Tandrix::Utility {

class ComponentExtension {
public:
    // Every T on the object and its active descendants in hierarchy order, minus the first found.
    // Nothing found gives an empty list.
    template <class T>
    static std::vector<T*> GetComponentsInChildrensWithoutParent(const engine::Component& component) {
        std::vector<T*> all = component.GetComponentsInChildren<T>();
        if (all.empty()) return {};
        return std::vector<T*>(all.begin() + 1, all.end());
    }
};

}  // namespace Tandrix::Utility
