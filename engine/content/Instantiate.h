#pragma once
// Copies of live hierarchies and of templates.
//
// A copy gets new objects and components with every reflected field copied; references that
// point inside the copied hierarchy go to the copies, references outside stay as they are. The
// copy's behaviours get Awake and OnEnable after the whole copy exists, in hierarchy order.
// Copies are named like the original followed by "(Clone)".

#include <string>
#include <type_traits>

#include "engine/core/SceneObject.h"

namespace engine {

// Without a parent the copy is a root of the active scene at the original's world position and
// rotation; with one it keeps the original's local placement under it, or its world placement
// when worldPositionStays is true.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
// The copy at a world position and rotation.
SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Copies the component's whole object and returns the copy's matching component.
Component* InstantiateComponent(const Component& original, Transform* parent = nullptr);
Component* InstantiateComponent(const Component& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(original, parent));
}
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(original, position, rotation, parent));
}

// A copy of a template file's root (loaded once per run); throws ContentError for a broken file.
SceneObject* InstantiateTemplate(const std::string& path, Transform* parent = nullptr);
SceneObject* InstantiateTemplate(const std::string& path, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace engine
