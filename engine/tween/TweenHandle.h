#pragma once
// A handle to a running tween: small, copyable and versioned. Once its tween has finished or been
// killed the handle is inert: every call on it does nothing (Kill on it is harmless) and the
// queries report an inactive tween.
//
// Defined behaviour:
// - Clock: scaled game time unless SetUpdate(true), which runs on unscaled (real) time.
// - Start values are read when the tween starts (its first update after the delay), so a tween
//   continues from wherever the value is by then; From() sets the start value at once instead.
// - A zero duration completes on the tween's first update (after its delay).
// - Kill(false) stops where it is; Kill(true) snaps to the end values (OnUpdate runs, OnComplete
//   does not). Both run OnKill. Complete() finishes as if time ran out: end values, OnUpdate,
//   OnComplete, OnKill.
// - A tween with a target (SetTarget; transform tweens bind to their transform) ends silently
//   when the target is destroyed: no setter, no callbacks. Tweens ignore activation.
// - Callbacks run in this order on the last update: setter, OnUpdate, OnComplete, OnKill. A
//   throwing callback is logged and the tween goes on; a throwing getter or setter is logged and
//   ends the tween without further callbacks.
// - A tween nested in a sequence is owned by it: Kill, Complete, Pause and Play on its own handle
//   do nothing, its clock and delay-free start follow the sequence.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/tween/Ease.h"

namespace engine {

class Object;
class TweenManager;
class AnimationCurve;

enum class LoopType {
    Restart,      // each cycle starts again from the start value
    Yoyo,         // every other cycle plays backwards
    Incremental,  // each cycle continues from the previous end (paths and values; rotations restart)
};

class TweenHandle {
public:
    TweenHandle() = default;

    // ---- set-up (fluent) ----------------------------------------------------------------------
    TweenHandle& SetEase(Ease ease);
    // The overshoot applies to the back eases (default 1.70158).
    TweenHandle& SetEase(Ease ease, float overshoot);
    TweenHandle& SetEase(const AnimationCurve& curve);
    TweenHandle& SetId(std::string_view id);
    TweenHandle& SetId(int id);
    TweenHandle& SetUpdate(bool unscaledTime);
    // Seconds on the tween's clock before it starts; throws std::invalid_argument when negative.
    TweenHandle& SetDelay(float seconds);
    // Number of cycles in all; -1 loops for ever, 0 counts as 1; below -1 throws.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value (call before From()).
    TweenHandle& SetRelative(bool relative = true);
    // Plays from the given value to the current one; the value jumps to the given one at once.
    // Value and rotation tweens only (std::logic_error otherwise).
    TweenHandle& From();
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& OnKill(std::function<void()> fn);
    TweenHandle& SetTarget(const Object* target);

    // ---- control ------------------------------------------------------------------------------
    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();

    // ---- queries ------------------------------------------------------------------------------
    // Alive: not finished, not killed (paused and delayed tweens are active).
    bool IsActive() const;
    bool IsPlaying() const;
    // Share of the tween done, delay excluded; with loops, of all cycles (infinite: the current one).
    float ElapsedPercentage(bool includeLoops = true) const;
    // One cycle's length in seconds (a sequence: its whole length).
    float Duration() const;
    bool IsValid() const { return generation_ != 0; }
    bool operator==(const TweenHandle&) const = default;

protected:
    friend class TweenManager;
    TweenHandle(uint32_t owner, uint32_t index, uint32_t generation)
        : owner_(owner), index_(index), generation_(generation) {}
    TweenManager* Manager() const;

    uint32_t owner_ = 0;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A timeline of nested tweens. Nested tweens are owned by the sequence: they start when the
// sequence reaches them, follow its clock and die with it. A sequence eases linearly unless given
// an ease. Adding to a sequence that has started, nesting a tween that has started, is nested
// elsewhere, loops for ever or is gone, throws std::logic_error naming the call.
class Sequence : public TweenHandle {
public:
    Sequence() = default;

    // At the current end of the sequence.
    Sequence& Append(const TweenHandle& tween);
    // At the same time as the previously appended, joined or inserted tween.
    Sequence& Join(const TweenHandle& tween);
    // At `seconds` from the sequence's start.
    Sequence& Insert(float seconds, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    // Runs when the sequence passes this point moving forwards.
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);

private:
    friend class TweenManager;
    using TweenHandle::TweenHandle;
};

}  // namespace engine
