#pragma once
// The tween facade for game code, on the current runtime's TweenManager.
//
//     Tween::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.3f)
//         .SetUpdate(true).SetTarget(this).OnComplete([&] { Hide(); });
//     Tween::Scale(transform(), Vector3::zero(), 0.6f).OnComplete([this] { DestroyIt(); });
//     Tween::Kill("Heal");
//
// Every tween updates after routines, on scaled time unless SetUpdate(true), eases out-quad
// unless told otherwise, and reads its start values when it starts (see TweenHandle.h).
// Transform tweens bind to their transform: when it is destroyed they end without touching it.
// A negative duration (or delay, or other bad argument) throws std::invalid_argument naming the
// call; a path with fewer than two points too.

#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Object;
class Transform;

class Tween {
public:
    // ---- values through a getter and a setter (float, Vector2, Vector3, Color) -----------------
    template <class Getter, class Setter>
    static TweenHandle To(Getter&& getter, Setter&& setter,
                          std::type_identity_t<std::decay_t<std::invoke_result_t<Getter&>>> end,
                          float duration) {
        using T = std::decay_t<std::invoke_result_t<Getter&>>;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, Color>,
                      "Tween::To tweens float, Vector2, Vector3 and Color values");
        return ToValue(std::function<T()>(std::forward<Getter>(getter)),
                       std::function<void(T)>(std::forward<Setter>(setter)), end, duration);
    }
    static TweenHandle ToValue(std::function<float()> get, std::function<void(float)> set, float end,
                               float duration);
    static TweenHandle ToValue(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end,
                               float duration);
    static TweenHandle ToValue(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                               float duration);
    static TweenHandle ToValue(std::function<Color()> get, std::function<void(Color)> set, Color end,
                               float duration);

    // ---- transforms ---------------------------------------------------------------------------
    static TweenHandle Move(Transform& t, Vector3 to, float duration);
    static TweenHandle LocalMove(Transform& t, Vector3 to, float duration);
    // One axis of the world / local position; the other two stay as they are each step.
    static TweenHandle MoveX(Transform& t, float to, float duration);
    static TweenHandle MoveY(Transform& t, float to, float duration);
    static TweenHandle MoveZ(Transform& t, float to, float duration);
    static TweenHandle LocalMoveX(Transform& t, float to, float duration);
    static TweenHandle LocalMoveY(Transform& t, float to, float duration);
    static TweenHandle LocalMoveZ(Transform& t, float to, float duration);
    // Local scale.
    static TweenHandle Scale(Transform& t, Vector3 to, float duration);
    static TweenHandle Scale(Transform& t, float to, float duration) {
        return Scale(t, Vector3{to, to, to}, duration);
    }
    // World / local rotation to Euler angles (degrees) or a rotation, turning the shortest way.
    static TweenHandle Rotate(Transform& t, Vector3 eulerDegrees, float duration);
    static TweenHandle Rotate(Transform& t, Quaternion to, float duration);
    static TweenHandle LocalRotate(Transform& t, Vector3 eulerDegrees, float duration);
    static TweenHandle LocalRotate(Transform& t, Quaternion to, float duration);
    // World / local position to `to` in `jumps` hops of `height`: x and z (and the base height)
    // follow the eased progress, each hop adds 4 h u (1 - u) on linear time. Lands exactly on `to`.
    static TweenHandle Jump(Transform& t, Vector3 to, float height, int jumps, float duration);
    static TweenHandle LocalJump(Transform& t, Vector3 to, float height, int jumps, float duration);
    // Along a Catmull-Rom path through `points` (the first is where it starts), at constant speed,
    // sampled `resolution` times per segment. With SetRelative the points are offsets from the
    // position at the start.
    static TweenHandle Path(Transform& t, const std::vector<Vector3>& points, float duration,
                            int resolution = 10);
    static TweenHandle LocalPath(Transform& t, const std::vector<Vector3>& points, float duration,
                                 int resolution = 10);
    // Local scale / local position += punch * (1 - e) sin(2 pi vibrato e), e the eased progress,
    // the swing back past the start scaled by elasticity (0-1); ends exactly at the start value.
    static TweenHandle PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1.0f);
    static TweenHandle PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                                     float elasticity = 1.0f);

    // ---- sequences and delayed calls ----------------------------------------------------------
    static engine::Sequence Sequence();
    // Runs fn once after `delay` seconds of the tween clock (SetUpdate(true) for real time); a
    // tween like the others, so it has ids and can be killed (killing it cancels the call).
    static TweenHandle DelayedCall(float delay, std::function<void()> fn);

    // ---- by id and target ---------------------------------------------------------------------
    // Kill every top-level tween with the id (nested tweens go with their sequence); returns how
    // many. Completing snaps their values to the end without OnComplete.
    static int Kill(std::string_view id, bool complete = false);
    static int Kill(int id, bool complete = false);
    static int Kill(const Object& target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(std::string_view id);
    static bool IsTweening(int id);
};

}  // namespace engine
