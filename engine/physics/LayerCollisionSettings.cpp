/*
 * Feeds authored layer pairs into the current physics world's layer matrix. Reflect exposes the
 * pairs as fields, and Awake hands them to Apply, which goes through the whole list twice: once to
 * check, once to write.
 */
#include "engine/physics/LayerCollisionSettings.h"

#include <stdexcept>
#include <string>

#include "engine/physics/Physics.h"

namespace engine {

void IgnoredLayerPair::Reflect(FieldVisitor& v) {
    v.Field("layer1", layer1);
    v.Field("layer2", layer2);
}

void LayerCollisionSettings::Reflect(FieldVisitor& v) {
    v.Field("ignoredPairs", ignoredPairs);
}

void LayerCollisionSettings::Awake() {
    Apply();
}

void LayerCollisionSettings::Apply() const {
    for (size_t i = 0; i < ignoredPairs.size(); ++i) {
        const IgnoredLayerPair& p = ignoredPairs[i];
        if (p.layer1 < 0 || p.layer1 > 31 || p.layer2 < 0 || p.layer2 > 31)
            throw std::out_of_range("LayerCollisionSettings.ignoredPairs[" + std::to_string(i) +
                                    "]: layers " + std::to_string(p.layer1) + " and " +
                                    std::to_string(p.layer2) + " must both be within 0-31");
    }
    // The world returns early for a pair it already ignores, so duplicates and swapped entries
    // cost next to nothing.
    for (const IgnoredLayerPair& p : ignoredPairs) Physics::IgnoreLayerCollision(p.layer1, p.layer2, true);
}

}  // namespace engine
