#pragma once
// Finding components by type in the loaded scenes, without the whole runtime header: the free
// forms search the current World (and throw std::logic_error when there is none, like
// World::Get()); World's own FindObjectOfType / FindObjectsOfType search that World.
//
// Objects are visited scene by scene, depth first; destroyed ones are skipped, inactive ones
// unless asked for.

#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class World;

// The current World (World::Get(), which throws std::logic_error when none exists).
World& CurrentWorld();

namespace detail {
using ObjectVisitor = void (*)(SceneObject*, void*);
void VisitLoadedObjects(const World& world, bool includeInactive, ObjectVisitor visit, void* context);

template <class T>
T* FindObjectOfType(const World& world, bool includeInactive) {
    T* found = nullptr;
    VisitLoadedObjects(world, includeInactive, [](SceneObject* o, void* c) {
            T*& f = *static_cast<T**>(c);
            if (!f) f = o->GetComponent<T>();
        }, &found);
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(const World& world, bool includeInactive) {
    std::vector<T*> out;
    VisitLoadedObjects(world, includeInactive, [](SceneObject* o, void* c) { o->GetComponents(*static_cast<std::vector<T*>*>(c)); },
                       &out);
    return out;
}
}  // namespace detail

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return detail::FindObjectOfType<T>(CurrentWorld(), includeInactive);
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return detail::FindObjectsOfType<T>(CurrentWorld(), includeInactive);
}

// The same in the given World.
template <class T>
T* FindObjectOfType(const World& world, bool includeInactive = false) {
    return detail::FindObjectOfType<T>(world, includeInactive);
}

template <class T>
std::vector<T*> FindObjectsOfType(const World& world, bool includeInactive = false) {
    return detail::FindObjectsOfType<T>(world, includeInactive);
}

}  // namespace engine
