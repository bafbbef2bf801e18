/*
 * Carries out the handle's calls by finding its tween record anew each time, then changing or
 * reading it. A handle holds just a manager serial, a slot index and a generation, and when the
 * lookup fails the call returns at once with a neutral result. Setters reach the record through
 * Resolve and queries through Peek, while killing, completing and nesting are passed on to the
 * manager.
 */
#include "engine/tween/TweenHandle.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine {
using detail::TweenCore;
using detail::TweenKind;

// Generation 0 marks a default-made handle, which belongs to no manager; records start at 1.
TweenManager* TweenHandle::Manager() const {
    return generation_ ? TweenManager::FromSerial(owner_) : nullptr;
}

// Declares `m` and `t` for the rest of the method, or leaves it with `ret` (nothing in void
// methods). It stands first in each method, so an inert handle ignores even bad arguments instead
// of throwing.
#define TWEEN_CORE_OR(ret)                                        \
    TweenManager* m = Manager();                                  \
    TweenCore* t = m ? m->Resolve(index_, generation_) : nullptr; \
    if (!t) return ret

// Queries read the record where it is (a running float tween stays in the manager's lane).
#define TWEEN_PEEK_OR(ret)                                              \
    const TweenManager* m = Manager();                                  \
    const TweenCore* t = m ? m->Peek(index_, generation_) : nullptr;    \
    if (!t) return ret

TweenHandle& TweenHandle::SetEase(Ease ease) {
    TWEEN_CORE_OR(*this);
    t->ease = ease;
    // Reset so that an overshoot from an earlier SetEase does not linger.
    t->overshoot = Eases::kDefaultOvershoot;
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease, float overshoot) {
    TWEEN_CORE_OR(*this);
    t->ease = ease;
    t->overshoot = overshoot;
    return *this;
}

TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
    TWEEN_CORE_OR(*this);
    t->ease = Ease::Curve;
    t->curve = curve;
    return *this;
}

TweenHandle& TweenHandle::SetId(std::string_view id) {
    TWEEN_CORE_OR(*this);
    // A tween has one id: after SetId("a") and then SetId(5), only 5 matches, although the old
    // string stays stored.
    t->idKind = detail::IdKind::String;
    t->idString.assign(id);
    return *this;
}

TweenHandle& TweenHandle::SetId(int id) {
    TWEEN_CORE_OR(*this);
    t->idKind = detail::IdKind::Int;
    t->idInt = id;
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
    TWEEN_CORE_OR(*this);
    t->unscaled = unscaledTime;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    TWEEN_CORE_OR(*this);
    // The negated comparison catches NaN as well as negatives; isfinite catches infinity.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
        throw std::invalid_argument(
            "TweenHandle::SetDelay: delay must be a finite number of seconds >= 0, got " +
            std::to_string(seconds));
    // Only the tween's own delay is written here, so the place and length the parent keeps in its
    // SeqChild would not follow.
    if (t->parent)
        throw std::logic_error(
            "TweenHandle::SetDelay: the tween is already in a sequence; set it up before nesting");
    t->delay = seconds;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    TWEEN_CORE_OR(*this);
    if (loops < -1)
        throw std::invalid_argument("TweenHandle::SetLoops: loops must be -1 (for ever) or more, got " +
                                    std::to_string(loops));
    if (t->parent)
        throw std::logic_error(
            "TweenHandle::SetLoops: the tween is already in a sequence; set it up before nesting");
    t->loops = loops == 0 ? 1 : loops;
    t->loopType = type;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    TWEEN_CORE_OR(*this);
    t->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::From() {
    TWEEN_CORE_OR(*this);
    m->MakeFrom(*t);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    TWEEN_CORE_OR(*this);
    t->onUpdate = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    // Replaces any earlier callback; the record holds one of each kind.
    TWEEN_CORE_OR(*this);
    t->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnKill(std::function<void()> fn) {
    TWEEN_CORE_OR(*this);
    t->onKill = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object* target) {
    TWEEN_CORE_OR(*this);
    t->target.Set(target);
    // Null removes the tie. On a transform tween the transform being moved stays the same.
    t->hasTarget = target != nullptr;
    return *this;
}

void TweenHandle::Kill(bool complete) {
    TWEEN_CORE_OR();
    m->KillCore(*t, complete);
}

void TweenHandle::Complete() {
    TWEEN_CORE_OR();
    m->CompleteCore(*t);
}

void TweenHandle::Pause() {
    TWEEN_CORE_OR();
    // A nested tween follows its sequence's clock, so pausing it alone is ignored.
    if (!t->parent) t->paused = true;
}

void TweenHandle::Play() {
    TWEEN_CORE_OR();
    t->paused = false;
}

bool TweenHandle::IsActive() const {
    TWEEN_PEEK_OR(false);
    return true;
}

bool TweenHandle::IsPlaying() const {
    TWEEN_PEEK_OR(false);
    // Only the paused flag counts, so a tween still waiting out its delay reports true.
    return !t->paused;
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    TWEEN_PEEK_OR(0.0f);
    double local = m->PositionOf(*t) - t->delay;
    if (local <= 0) return 0.0f;
    double total = t->TotalDuration();
    // With a duration of 2, 3 loops and 5 seconds past the delay, this gives 5 / 6, about 0.83. An
    // endless tween has no finite total and falls through to the current cycle.
    if (includeLoops && std::isfinite(total))
        return total > 0 ? static_cast<float>(std::min(1.0, local / total)) : 1.0f;
    if (t->duration <= 0) return 1.0f;
    // Without this the end would read as the start of another cycle: at 6 of 6 seconds the
    // remainder below is 0.
    if (std::isfinite(total) && local >= total) return 1.0f;
    // Whole cycles already done; for the 5 seconds above c is 2, leaving (5 - 4) / 2 = 0.5.
    double c = std::floor(local / t->duration);
    return static_cast<float>((local - c * t->duration) / t->duration);
}

float TweenHandle::Duration() const {
    TWEEN_PEEK_OR(0.0f);
    return t->duration;
}

// ---- sequences ----------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenHandle& tween) {
    TWEEN_CORE_OR(*this);
    m->Nest(*t, tween, t->seqLength, "Sequence::Append");
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    TWEEN_CORE_OR(*this);
    m->Nest(*t, tween, t->lastPlaced, "Sequence::Join");
    return *this;
}

Sequence& Sequence::Insert(float seconds, const TweenHandle& tween) {
    TWEEN_CORE_OR(*this);
    m->Nest(*t, tween, seconds, "Sequence::Insert");
    return *this;
}

// Only the end moves; `lastPlaced` is left alone, so a Join after an interval still lines up with
// the tween placed before it.
Sequence& Sequence::AppendInterval(float seconds) {
    TWEEN_CORE_OR(*this);
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
        throw std::invalid_argument(
            "Sequence::AppendInterval: interval must be a finite number of seconds >= 0, got " +
            std::to_string(seconds));
    // `position` includes the delay, so a sequence still waiting out its delay is closed to new
    // intervals as well.
    if (t->started || t->position > 0)
        throw std::logic_error("Sequence::AppendInterval: the sequence has already started");
    t->seqLength += seconds;
    // Kept equal to `seqLength`, since Duration and ElapsedPercentage read `duration`.
    t->duration = static_cast<float>(t->seqLength);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    TWEEN_CORE_OR(*this);
    m->NestCallback(*t, t->seqLength, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    TWEEN_CORE_OR(*this);
    m->NestCallback(*t, seconds, std::move(fn));
    return *this;
}

#undef TWEEN_CORE_OR
#undef TWEEN_PEEK_OR

}  // namespace engine
