/*
 * Holds a pair of 32-bit integers with conversion from and to the engine's float vector.
 */
#pragma once
// An integer 2D vector.

#include <cstdint>

#include "engine/core/Math.h"

namespace Tandrix::Utility {

struct QXVector2Int {
    int32_t X = 0;
    int32_t Y = 0;

    QXVector2Int() = default;
    QXVector2Int(int32_t x, int32_t y) : X(x), Y(y) {}
    // Each coordinate truncated toward zero.
    explicit QXVector2Int(engine::Vector2 v) { SetFromVector2(v); }

    // Floats hold whole numbers exactly up to 16777216, so larger coordinates may come out
    // rounded.
    engine::Vector2 GetVector2() const { return {static_cast<float>(X), static_cast<float>(Y)}; }
    void SetFromVector2(engine::Vector2 v) {
        // Needs a value that fits int32_t; -2.7 becomes -2, not -3.
        X = static_cast<int32_t>(v.x);
        Y = static_cast<int32_t>(v.y);
    }
    // Component-wise, wrapping around on overflow.
    void Add(const QXVector2Int& addedVector) {
        // Summing as unsigned avoids signed overflow, which is undefined: 2147483647 plus 1 gives
        // -2147483648.
        X = static_cast<int32_t>(static_cast<uint32_t>(X) + static_cast<uint32_t>(addedVector.X));
        Y = static_cast<int32_t>(static_cast<uint32_t>(Y) + static_cast<uint32_t>(addedVector.Y));
    }
    bool operator==(const QXVector2Int&) const = default;

    void Reflect(engine::FieldVisitor& v);
};

}  // namespace Tandrix::Utility
