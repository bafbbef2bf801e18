#pragma once
// Content's way into the layer collision matrix: pairs of layers that never touch, applied when
// the behaviour is created. The matrix belongs to the physics world, not to this object, so the
// pairs stay ignored after it is gone; applying the same pairs again changes nothing.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

struct IgnoredLayerPair {
    int32_t layer1 = 0;
    int32_t layer2 = 0;
    void Reflect(FieldVisitor& v);
};

class LayerCollisionSettings : public Behaviour {
public:
    std::vector<IgnoredLayerPair> ignoredPairs;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;

    // Checks every pair first, so a bad entry (a layer outside 0-31) changes nothing and throws
    // std::out_of_range naming the entry.
    void Apply() const;
};

}  // namespace engine
