/*
 * Finds level pieces by walking the objects of each scene in the current world and testing their
 * components by type. Nothing is cached, so each call repeats the walk, and with no current world
 * the searches return nullptr.
 */
#include "characters/LevelLinks.h"

#include "engine/core/WorldAccess.h"
#include "engine/platform/Prefs.h"
#include "presentation/camera/LookPos.h"

namespace characters {

SideZoom* FindSideZoom() {
    engine::World* w = engine::CurrentWorldOrNull();
    if (!w) return nullptr;
    SideZoom* found = nullptr;
    for (auto& s : engine::ScenesOf(*w)) {
        s->ForEachObject([&](engine::SceneObject* o) {
            // The callback cannot end the walk, so once something is found the remaining objects
            // are passed over here, and the break below skips the remaining scenes.
            if (found || o->destroyRequested() || !o->activeInHierarchy()) return;
            for (auto& c : o->components())
                if (auto* z = dynamic_cast<SideZoom*>(c.get()); z && !c->destroyRequested()) {
                    found = z;
                    return;
                }
        });
        if (found) break;
    }
    return found;
}

// Unlike FindSideZoom, this accepts a marker on an inactive object.
engine::Transform* FindLookPos() {
    engine::World* w = engine::CurrentWorldOrNull();
    if (!w) return nullptr;
    engine::Transform* found = nullptr;
    for (auto& s : engine::ScenesOf(*w)) {
        s->ForEachObject([&](engine::SceneObject* o) {
            if (found || o->destroyRequested()) return;
            for (auto& c : o->components())
                // A type test, not a name compare: every component's name would be a string made.
                if (!c->destroyRequested() && dynamic_cast<LookPos*>(c.get())) {
                    found = &o->transform();
                    return;
                }
        });
        if (found) break;
    }
    return found;
}

int StoredLevel() { return engine::Prefs::GetInt("Level", 0); }

}  // namespace characters
