#pragma once
// Internal to the tween layer: the pooled record behind every tween handle.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Motion.h"
#include "engine/tween/TweenHandle.h"

namespace engine::detail {

enum class TweenKind : uint8_t { Value, Rotation, Jump, Path, Punch, Sequence, Callback };

// Where a value tween reads and writes.
enum class Channel : uint8_t {
    Custom,
    Position,
    LocalPosition,
    PositionX,
    PositionY,
    PositionZ,
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScale,
    Rotation,
    LocalRotation,
};

struct V4 {
    float v[4] = {0, 0, 0, 0};
};

template <class T>
struct Accessor {
    std::function<T()> get;
    std::function<void(T)> set;
};
using AnyAccessor =
    std::variant<std::monostate, Accessor<float>, Accessor<Vector2>, Accessor<Vector3>, Accessor<Color>>;

struct SeqChild {
    uint32_t index = 0;
    double at = 0;
    double length = 0;
    double last = -1;  // the child's local time at the last drive; -1 before it was reached
};

enum class IdKind : uint8_t { None, String, Int };

struct TweenCore {
    uint32_t self = 0;  // slot index
    uint32_t generation = 1;
    uint32_t parent = 0;  // slot + 1 of the owning sequence; 0 at top level
    bool inUse = false;
    bool dead = false;
    bool paused = false;
    bool started = false;
    bool relative = false;
    bool unscaled = false;
    bool hasTarget = false;
    bool completedOnce = false;  // nested: OnComplete already ran in this pass
    bool silenced = false;       // nested: target died, skipped from now on
    bool finishing = false;      // inside Kill / Complete (guards re-entry from callbacks)
    TweenKind kind = TweenKind::Value;
    Channel channel = Channel::Custom;
    uint8_t components = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Eases::kDefault;
    float overshoot = Eases::kDefaultOvershoot;
    AnimationCurve curve;
    float duration = 0;
    float delay = 0;
    int loops = 1;
    double position = 0;  // seconds on the tween's clock since it was made, delay included

    IdKind idKind = IdKind::None;
    std::string idString;
    int idInt = 0;
    RefBase target;
    Ref<Transform> transform;
    AnyAccessor custom;

    V4 given, start, end;
    Quaternion qGiven, qStart, qEnd;
    bool byEuler = false;
    float jumpHeight = 0;
    int jumps = 1;
    Vector3 punch;
    float vibrato = 10;
    float elasticity = 1;
    CatmullRomPath path;
    Vector3 pathOffset;

    std::vector<SeqChild> children;
    double seqLength = 0;
    double lastPlaced = 0;  // where the last Append / Join / Insert went (for Join)
    double seqTime = -1;    // sequence time at the last drive
    int seqCycle = 0;

    std::function<void()> onUpdate, onComplete, onKill, action;

    // Seconds of all cycles after the delay; infinity for endless loops.
    double TotalDuration() const;
    bool HasId(std::string_view id) const { return idKind == IdKind::String && idString == id; }
    bool HasId(int id) const { return idKind == IdKind::Int && idInt == id; }
    std::string Describe() const;
};

}  // namespace engine::detail
