#pragma once
// A bare Bullet world of plain shapes stepped directly, with no engine bookkeeping: the yardstick
// that benchmarks hold the physics layer against. It is set up the way the layer sets Bullet up:
// bounding boxes are updated only for what moved, a pair filter keeps static and resting objects
// from pairing, and resting bodies sleep.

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
    // Places any object (as game code moving a transform would).
    void Place(int index, Vector3 position);
    // The distance to the first solid hit along the ray, or -1.
    float Raycast(Vector3 from, Vector3 direction, float length) const;
    Vector3 PositionOf(int index) const;
    // One step; returns the number of touching pairs found in the manifolds.
    int Step(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
