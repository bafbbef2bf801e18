/*
 * Turns the facade's calls into tween records held by the current TweenManager. A public function
 * picks the channel to drive and the name to show in errors, then hands both to the helper for its
 * kind of tween. The helper gets a record from Create together with a handle to it, writes the
 * given values into the record and returns the handle. Nothing here moves a transform or calls a
 * getter; start values are read later. Kills and queries by id or target go straight to the
 * manager.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine {
using detail::Channel;
using detail::TweenCore;
using detail::TweenKind;

namespace {
// Looked up on every call rather than cached, so a tween is made by whichever manager is current
// at that moment.
TweenManager& M() {
    return TweenManager::Current();
}

// Writes all four slots, so the ones a caller leaves out hold 0.
void SetGiven(TweenCore& c, float a, float b = 0, float d = 0, float e = 0) {
    c.given.v[0] = a, c.given.v[1] = b, c.given.v[2] = d, c.given.v[3] = e;
}

// The transform is stored twice for two purposes: `transform` is what the channel works on,
// `target` is the object the tween is tied to. SetTarget on the handle later replaces only the
// second. `components` counts the floats involved: 3 for a position, 1 for a single axis, 4 for a
// rotation.
void BindTransform(TweenCore& c, Transform& t, Channel ch, uint8_t components) {
    c.transform = &t;
    c.target.Set(&t);
    c.hasTarget = true;
    c.channel = ch;
    c.components = components;
}

// `end` must point to at least `comps` floats, and `comps` must not exceed the four slots of
// `given`; the callers pass 1 for float up to 4 for Color.
template <class T>
TweenHandle MakeValue(std::function<T()> get, std::function<void(T)> set, const float* end, uint8_t comps,
                      float duration) {
    // Checked before Create, so an empty function throws without leaving a half-filled tween in
    // the manager.
    if (!get || !set) throw std::invalid_argument("Tween::To: the getter and the setter must both be set");
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Value, duration, "Tween::To", h);
    // T selects the alternative held by the variant, so the value type needs no field of its own.
    c.custom = detail::Accessor<T>{std::move(get), std::move(set)};
    c.components = comps;
    for (int i = 0; i < comps; ++i) c.given.v[i] = end[i];
    return h;
}

// Serves Scale as well as the moves, since both are three floats and differ only in the channel.
TweenHandle MoveImpl(Transform& t, Vector3 to, float duration, Channel ch, const char* caller) {
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Value, duration, caller, h);
    BindTransform(c, t, ch, 3);
    SetGiven(c, to.x, to.y, to.z);
    return h;
}

TweenHandle AxisImpl(Transform& t, float to, float duration, Channel ch, const char* caller) {
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Value, duration, caller, h);
    BindTransform(c, t, ch, 1);
    SetGiven(c, to);
    return h;
}

// The caller passes either `euler` or `q` and null for the other; `q` is dereferenced whenever
// `euler` is null.
TweenHandle RotateImpl(Transform& t, const Vector3* euler, const Quaternion* q, float duration, Channel ch,
                       const char* caller) {
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Rotation, duration, caller, h);
    BindTransform(c, t, ch, 4);
    if (euler) {
        // Tells later steps that the goal is the three angles in `given`, not the rotation in
        // `qGiven`.
        c.byEuler = true;
        SetGiven(c, euler->x, euler->y, euler->z);
    } else {
        // Brought to unit length here, so callers may pass a rotation that has drifted from it.
        c.qGiven = q->normalized();
    }
    return h;
}

TweenHandle JumpImpl(Transform& t, Vector3 to, float height, int jumps, float duration, Channel ch,
                     const char* caller) {
    // Progress is divided among the hops, so at least one is needed. With 2 jumps of height 3, u
    // is 0.5 at a quarter and at three quarters of the time, and each peak adds 4 * 3 * 0.5 * 0.5
    // = 3.
    if (jumps < 1)
        throw std::invalid_argument(std::string(caller) + ": number of jumps must be at least 1, got " +
                                    std::to_string(jumps));
    // Zero and negative heights pass; only NaN and infinity are refused, as they would spread into
    // the position.
    if (!std::isfinite(height))
        throw std::invalid_argument(std::string(caller) + ": jump height is not finite");
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Jump, duration, caller, h);
    BindTransform(c, t, ch, 3);
    SetGiven(c, to.x, to.y, to.z);
    c.jumpHeight = height;
    c.jumps = jumps;
    return h;
}

TweenHandle PathImpl(Transform& t, const std::vector<Vector3>& points, float duration, int resolution,
                     Channel ch, const char* caller) {
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Path, duration, caller, h);
    // Build fills the path buffers kept in the pooled record, so the record has to exist before
    // the points can be checked. When Build throws, the new tween is killed before the error goes
    // on; otherwise it would stay in the manager without a transform or a usable path.
    try {
        c.path.Build(points, resolution, caller);
    } catch (...) {
        h.Kill();
        throw;
    }
    BindTransform(c, t, ch, 3);
    return h;
}

TweenHandle PunchImpl(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity, Channel ch,
                      const char* caller) {
    // Zero is allowed: the sine is then 0 throughout and the punch adds nothing.
    if (vibrato < 0)
        throw std::invalid_argument(std::string(caller) + ": vibrato must be >= 0, got " +
                                    std::to_string(vibrato));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(elasticity >= 0.0f && elasticity <= 1.0f))
        throw std::invalid_argument(std::string(caller) + ": elasticity must be between 0 and 1, got " +
                                    std::to_string(elasticity));
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Punch, duration, caller, h);
    BindTransform(c, t, ch, 3);
    c.punch = punch;
    // Motion::Punch takes a float. With vibrato 10 the sine first reaches 1 at t = 0.025, where
    // the share of the punch is 0.975.
    c.vibrato = static_cast<float>(vibrato);
    c.elasticity = elasticity;
    return h;
}
}  // namespace

TweenHandle Tween::ToValue(std::function<float()> get, std::function<void(float)> set, float end,
                           float duration) {
    // `end` is a by-value parameter, so its address can stand for an array of one float until
    // MakeValue has copied it.
    return MakeValue<float>(std::move(get), std::move(set), &end, 1, duration);
}
TweenHandle Tween::ToValue(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end,
                           float duration) {
    float v[2] = {end.x, end.y};
    return MakeValue<Vector2>(std::move(get), std::move(set), v, 2, duration);
}
TweenHandle Tween::ToValue(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                           float duration) {
    float v[3] = {end.x, end.y, end.z};
    return MakeValue<Vector3>(std::move(get), std::move(set), v, 3, duration);
}
TweenHandle Tween::ToValue(std::function<Color()> get, std::function<void(Color)> set, Color end,
                           float duration) {
    float v[4] = {end.r, end.g, end.b, end.a};
    return MakeValue<Color>(std::move(get), std::move(set), v, 4, duration);
}

TweenHandle Tween::Move(Transform& t, Vector3 to, float d) {
    return MoveImpl(t, to, d, Channel::Position, "Tween::Move");
}
TweenHandle Tween::LocalMove(Transform& t, Vector3 to, float d) {
    return MoveImpl(t, to, d, Channel::LocalPosition, "Tween::LocalMove");
}
TweenHandle Tween::MoveX(Transform& t, float to, float d) {
    return AxisImpl(t, to, d, Channel::PositionX, "Tween::MoveX");
}
TweenHandle Tween::MoveY(Transform& t, float to, float d) {
    return AxisImpl(t, to, d, Channel::PositionY, "Tween::MoveY");
}
TweenHandle Tween::MoveZ(Transform& t, float to, float d) {
    return AxisImpl(t, to, d, Channel::PositionZ, "Tween::MoveZ");
}
TweenHandle Tween::LocalMoveX(Transform& t, float to, float d) {
    return AxisImpl(t, to, d, Channel::LocalPositionX, "Tween::LocalMoveX");
}
TweenHandle Tween::LocalMoveY(Transform& t, float to, float d) {
    return AxisImpl(t, to, d, Channel::LocalPositionY, "Tween::LocalMoveY");
}
TweenHandle Tween::LocalMoveZ(Transform& t, float to, float d) {
    return AxisImpl(t, to, d, Channel::LocalPositionZ, "Tween::LocalMoveZ");
}
TweenHandle Tween::Scale(Transform& t, Vector3 to, float d) {
    return MoveImpl(t, to, d, Channel::LocalScale, "Tween::Scale");
}

TweenHandle Tween::Rotate(Transform& t, Vector3 e, float d) {
    return RotateImpl(t, &e, nullptr, d, Channel::Rotation, "Tween::Rotate");
}
TweenHandle Tween::Rotate(Transform& t, Quaternion q, float d) {
    return RotateImpl(t, nullptr, &q, d, Channel::Rotation, "Tween::Rotate");
}
TweenHandle Tween::LocalRotate(Transform& t, Vector3 e, float d) {
    return RotateImpl(t, &e, nullptr, d, Channel::LocalRotation, "Tween::LocalRotate");
}
TweenHandle Tween::LocalRotate(Transform& t, Quaternion q, float d) {
    return RotateImpl(t, nullptr, &q, d, Channel::LocalRotation, "Tween::LocalRotate");
}

TweenHandle Tween::Jump(Transform& t, Vector3 to, float height, int jumps, float d) {
    return JumpImpl(t, to, height, jumps, d, Channel::Position, "Tween::Jump");
}
TweenHandle Tween::LocalJump(Transform& t, Vector3 to, float height, int jumps, float d) {
    return JumpImpl(t, to, height, jumps, d, Channel::LocalPosition, "Tween::LocalJump");
}

TweenHandle Tween::Path(Transform& t, const std::vector<Vector3>& points, float d, int resolution) {
    return PathImpl(t, points, d, resolution, Channel::Position, "Tween::Path");
}
TweenHandle Tween::LocalPath(Transform& t, const std::vector<Vector3>& points, float d, int resolution) {
    return PathImpl(t, points, d, resolution, Channel::LocalPosition, "Tween::LocalPath");
}

TweenHandle Tween::PunchScale(Transform& t, Vector3 punch, float d, int vibrato, float elasticity) {
    return PunchImpl(t, punch, d, vibrato, elasticity, Channel::LocalScale, "Tween::PunchScale");
}
TweenHandle Tween::PunchPosition(Transform& t, Vector3 punch, float d, int vibrato, float elasticity) {
    return PunchImpl(t, punch, d, vibrato, elasticity, Channel::LocalPosition, "Tween::PunchPosition");
}

// The type is written engine::Sequence because inside Tween the plain name means this function.
engine::Sequence Tween::Sequence() {
    TweenHandle h;
    // Created with zero duration; the length grows as tweens and intervals are added.
    M().Create(TweenKind::Sequence, 0.0f, "Tween::Sequence", h);
    engine::Sequence s;
    // Create fills a plain TweenHandle, so only the base part is assigned. Nothing is lost, as
    // Sequence adds no fields.
    static_cast<TweenHandle&>(s) = h;
    return s;
}

TweenHandle Tween::DelayedCall(float delay, std::function<void()> fn) {
    TweenHandle h;
    TweenCore& c = M().Create(TweenKind::Callback, 0.0f, "Tween::DelayedCall", h);
    c.action = std::move(fn);
    // SetDelay does the checking, but its message names SetDelay, so the error is caught and
    // thrown again under this call's name. The kill comes first: without it the refused tween
    // would keep its action and a delay of 0, and could still run.
    try {
        h.SetDelay(delay);
    } catch (const std::invalid_argument&) {
        h.Kill();
        throw std::invalid_argument(
            "Tween::DelayedCall: delay must be a finite number of seconds >= 0, got " +
            std::to_string(delay));
    }
    return h;
}

int Tween::Kill(std::string_view id, bool complete) {
    return M().Kill(id, complete);
}
int Tween::Kill(int id, bool complete) {
    return M().Kill(id, complete);
}
// A transform tween has its Transform as target unless SetTarget named another object, so pass the
// Transform itself to stop such tweens.
int Tween::Kill(const Object& target, bool complete) {
    return M().KillTarget(&target, complete);
}
int Tween::KillAll(bool complete) {
    return M().KillAll(complete);
}
bool Tween::IsTweening(std::string_view id) {
    return M().IsTweening(id);
}
bool Tween::IsTweening(int id) {
    return M().IsTweening(id);
}

}  // namespace engine
