#pragma once

#include "engine/core/Math.h"

namespace Tandrix::Utility {

class LayerMaskExtension {
public:
    // Whether bit `layer` of the mask is set; the shift count is taken modulo 32.
    static bool Contains(engine::LayerMask mask, int layer) {
        return (static_cast<uint32_t>(mask.value) & (1u << (static_cast<uint32_t>(layer) & 31u))) != 0;
    }
};

}  // namespace Tandrix::Utility
