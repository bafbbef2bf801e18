#pragma once
// A bare Bullet world of plain shapes stepped directly, with no engine bookkeeping: the yardstick
// that benchmarks hold the physics layer against.

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class BaselineWorld {
public:
    enum class Kind { StaticBox, Trigger, Character, FallingBox };
    BaselineWorld();
    ~BaselineWorld();
    BaselineWorld(const BaselineWorld&) = delete;
    BaselineWorld& operator=(const BaselineWorld&) = delete;

    // Returns the index of the new object. Characters are capsules (radius, height in size.x, .y).
    int Add(Kind kind, Vector3 position, Vector3 size);
    // Places a character or a falling box (as game code moving a transform would).
    void Place(int index, Vector3 position);
    Vector3 PositionOf(int index) const;
    // One step; returns the number of touching pairs found in the manifolds.
    int Step(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
