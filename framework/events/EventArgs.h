#pragma once
// Argument records passed with events. Handlers test the dynamic type of what they receive and
// must not keep a record beyond the call: raisers may reuse one record for many raises.

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Collider;
}

namespace Tandrix::Managers::Events {

class EventArgs {
public:
    virtual ~EventArgs() = default;
};

class BoolArgs : public EventArgs {
public:
    explicit BoolArgs(bool value) : value(value) {}
    bool value;
};

class CollisionArgs : public EventArgs {
public:
    // A template so that this header does not need the physics layer's collider definition.
    template <class C>
    explicit CollisionArgs(C* collider) : value(collider) {}
    engine::Ref<engine::Collider> value;
};

class CurrencyArgs : public EventArgs {
public:
    CurrencyArgs(int32_t currencyId, int32_t changeAmount, bool addIncrementally)
        : currencyId(currencyId), changeAmount(changeAmount), addIncrementally(addIncrementally) {}
    int32_t currencyId;
    int32_t changeAmount;
    bool addIncrementally;
};

// A record carrying one value of a game's own enumeration (a team, a kind of pickup). Traces
// read it through EnumValue without knowing the enumeration.
class EnumArgsBase : public EventArgs {
public:
    virtual int64_t EnumValue() const = 0;
};

template <class E>
class EnumArgs : public EnumArgsBase {
public:
    explicit EnumArgs(E value) : value(value) {}
    int64_t EnumValue() const override { return static_cast<int64_t>(value); }
    E value;
};

class IntArgs : public EventArgs {
public:
    explicit IntArgs(int32_t value) : value(value) {}
    int32_t value;
};

class LevelLoadedArgs : public EventArgs {
public:
    LevelLoadedArgs(int32_t tutorialLevelCount, int32_t totalLevelCount, bool shuffle, bool sceneMode,
                    bool useManagerSceneLightSettings)
        : tutorialLevelCount(tutorialLevelCount),
          totalLevelCount(totalLevelCount),
          shuffle(shuffle),
          sceneMode(sceneMode),
          useManagerSceneLightSettings(useManagerSceneLightSettings) {}
    int32_t tutorialLevelCount;
    int32_t totalLevelCount;
    bool shuffle;
    bool sceneMode;
    bool useManagerSceneLightSettings;
};

class Vector3Args : public EventArgs {
public:
    Vector3Args() = default;
    explicit Vector3Args(engine::Vector3 v) : x(v.x), y(v.y), z(v.z) {}
    Vector3Args(float x, float y, float z) : x(x), y(y), z(z) {}

    float x = 0, y = 0, z = 0;

    // Refills the record for another raise; the cached vector is left as it was.
    void FromVector(engine::Vector3 v) {
        x = v.x;
        y = v.y;
        z = v.z;
    }
    void Reset() { x = y = z = 0; }
    engine::Vector3 ToVector() {
        toVector3 = engine::Vector3(x, y, z);
        return toVector3;
    }

private:
    engine::Vector3 toVector3;
};

}  // namespace Tandrix::Managers::Events
