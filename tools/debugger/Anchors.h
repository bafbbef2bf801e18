#pragma once
// Nine screen anchor points for debug elements; the point is used as minimum anchor, maximum
// anchor and pivot at once.

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace Tandrix::Utility::Debugger {

enum class Anchors : int32_t {
    TopLeft = 0,
    TopMid = 1,
    TopRight = 2,
    MidLeft = 3,
    Middle = 4,
    MidRight = 5,
    BottomLeft = 6,
    BottomMid = 7,
    BottomRight = 8,
};

struct Anchor {
    engine::Vector2 min, max, pivot;
    void Reflect(engine::FieldVisitor& v) {
        v.Field("min", min);
        v.Field("max", max);
        v.Field("pivot", pivot);
    }
};

// x from the left, y from the bottom, in fractions of the parent; unknown values give (0, 0).
inline engine::Vector2 AnchorPoint(Anchors anchor) {
    switch (anchor) {
        case Anchors::TopLeft:
            return {0.0f, 1.0f};
        case Anchors::TopMid:
            return {0.5f, 1.0f};
        case Anchors::TopRight:
            return {1.0f, 1.0f};
        case Anchors::MidLeft:
            return {0.0f, 0.5f};
        case Anchors::Middle:
            return {0.5f, 0.5f};
        case Anchors::MidRight:
            return {1.0f, 0.5f};
        case Anchors::BottomLeft:
            return {0.0f, 0.0f};
        case Anchors::BottomMid:
            return {0.5f, 0.0f};
        case Anchors::BottomRight:
            return {1.0f, 0.0f};
    }
    return {0.0f, 0.0f};
}

}  // namespace Tandrix::Utility::Debugger
