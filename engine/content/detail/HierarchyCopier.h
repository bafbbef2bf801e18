#pragma once
// Deep copy of live hierarchies: objects, components made through the type registry, fields
// copied through reflection, and references that point inside the copied set remapped to the
// copies. Template instancing, Instantiate and scene loads all copy through this one class.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine::detail {

class HierarchyCopier {
public:
    // Copies every root (and its subtree). A copy root goes under `parent` when given, else it
    // becomes a root of `scene`; it keeps the original's local placement. Callers wrap the copy
    // in an awake batch. Throws ContentError, before creating anything, when a component's type
    // cannot be made from the registry.
    void Copy(const std::vector<const SceneObject*>& roots, Scene* scene, Transform* parent, std::vector<SceneObject*>& copies);
    // After Copy: the copy of an original object or component, or nullptr.
    Object* CopyOf(const Object* original) const;

private:
    void Check(const SceneObject& o) const;
    SceneObject* Create(const SceneObject& src, Scene* scene, Transform* parent);
    void CopyFields(Component& src, Component& dst);

    struct Slot {
        uint8_t kind;
        alignas(8) unsigned char data[16];
    };
    class Recorder;
    class Player;

    std::vector<std::pair<const Object*, Object*>> map_;  // sorted by original after creation
    std::vector<std::pair<Component*, Component*>> components_;
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects_;
    std::vector<Slot> tape_;
    World* world_ = nullptr;
};

}  // namespace engine::detail
