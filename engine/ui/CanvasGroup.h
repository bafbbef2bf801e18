#pragma once
// A panel group: alpha, touch blocking and interactable for an element and everything under it.
// Effective values combine every enabled group from the element up to the root: alphas multiply,
// the switches must all be on; a group with ignoreParentGroups stops the climb.

#include "engine/core/Behaviour.h"

namespace engine {

struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup final : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Reflect(FieldVisitor& v) override;

    // This group applied to the state inherited from above.
    GroupState Combine(GroupState inherited) const;

    // The effective state at an object (its own group included).
    static GroupState EffectiveAt(const SceneObject& obj);
};

}  // namespace engine
