#pragma once
// The shared seedable random generator (one per runtime).

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0x5EED) { InitState(seed); }
    // Starts the sequence from a seed, which also becomes the root of the streams below.
    void InitState(uint64_t seed);
    // Starts an independent sequence drawn from the root seed and a stream number, so that what
    // follows does not depend on how many numbers were drawn before (a level of a run, say).
    void InitStream(uint64_t stream);
    uint64_t rootSeed() const { return root_; }
    uint32_t NextU32();
    // Integer form: min inclusive, max exclusive; max <= min gives min.
    int Range(int min, int max);
    // Float form: both bounds inclusive.
    float Range(float min, float max);
    float value();  // [0, 1]
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();
    uint64_t draws() const { return draws_; }

private:
    void Seed(uint64_t seed);
    uint64_t s_[4];
    uint64_t root_ = 0;
    uint64_t draws_ = 0;
};

// Facade over the current runtime's generator (a process-wide one when no runtime exists).
namespace Random {
RandomGenerator& Generator();
inline void InitState(uint64_t seed) { Generator().InitState(seed); }
inline int Range(int min, int max) { return Generator().Range(min, max); }
inline float Range(float min, float max) { return Generator().Range(min, max); }
inline float value() { return Generator().value(); }
inline Vector3 insideUnitSphere() { return Generator().insideUnitSphere(); }
inline Vector3 onUnitSphere() { return Generator().onUnitSphere(); }
inline Vector2 insideUnitCircle() { return Generator().insideUnitCircle(); }
}  // namespace Random

}  // namespace engine
