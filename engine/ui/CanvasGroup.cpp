/*
 * Works out the combined panel state in two directions: Combine folds one group into the state
 * handed down by a top-down walk, while EffectiveAt climbs from a single object. EffectiveAt skips
 * inactive groups itself; Combine leaves that check to its caller.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

void CanvasGroup::Reflect(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
}

GroupState CanvasGroup::Combine(GroupState inherited) const {
    if (ignoreParentGroups) return {Mathf::Clamp01(alpha), interactable, blocksRaycasts};
    // Alpha 0.5 inside a panel of 0.5 gives 0.25.
    return {inherited.alpha * Mathf::Clamp01(alpha), inherited.interactable && interactable,
            inherited.blocksRaycasts && blocksRaycasts};
}

GroupState CanvasGroup::EffectiveAt(const SceneObject& obj) {
    // Gather bottom-up; a group that ignores its parents ends the climb.
    GroupState s;
    for (const SceneObject* o = &obj; o;
         o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr) {
        for (auto& c : o->components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            s.alpha *= Mathf::Clamp01(g->alpha);
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            // The group's own values are already in s, so only what the climb has not reached is
            // dropped.
            if (g->ignoreParentGroups) return s;
        }
    }
    return s;
}

}  // namespace engine
