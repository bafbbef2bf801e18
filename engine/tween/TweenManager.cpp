/*
 * Advances tweens once per frame and writes their values through setters or transforms. Tweens
 * live in reusable slots that a handle addresses by manager serial, slot index and generation,
 * while active_ lists the slots in update order. Running single-float tweens with no update
 * callback are mirrored into parallel arrays, the lane, computed in bulk and then committed one at
 * a time in active_ order; code that edits such a tween must take it out of the lane first.
 * Release only marks a slot dead, and Compact frees it at the end of Update, so callbacks can make
 * and kill tweens during a pass.
 */
#include "engine/core/Guard.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/detail/EaseKernels.h"

namespace engine {
using detail::Channel;
using detail::TweenCore;
using detail::TweenKind;

namespace {
// Serials are handed out in increasing order and kept in handles instead of a manager pointer, so
// a handle that outlives its manager finds nothing in FromSerial rather than a dangling address.
uint32_t g_nextSerial = 1;
TweenManager* g_live = nullptr;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// Shortens a number for error messages. std::to_string writes six decimals, so 1.5 arrives as
// "1.500000" and leaves as "1.5", and 2 goes from "2.000000" through "2." to "2". The zero
// stripping stops at the decimal point, so 100 keeps its own zeros.
std::string Num(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Flattens a value into consecutive floats so that one evaluation path serves each value type. The
// caller's array needs room for up to four floats; the last branch takes a type with r, g, b and a
// members.
template <class T>
void ToFloats(const T& v, float* out) {
    if constexpr (std::is_same_v<T, float>) {
        out[0] = v;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        out[0] = v.x, out[1] = v.y;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
    } else {
        out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a;
    }
}
template <class T>
T FromFloats(const float* v) {
    if constexpr (std::is_same_v<T, float>) {
        return v[0];
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return {v[0], v[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return {v[0], v[1], v[2]};
    } else {
        return {v[0], v[1], v[2], v[3]};
    }
}

// Exact at both ends, so a finished tween lands on its end value to the bit.
inline float Mix(float a, float b, float e) {
    if (e == 1.0f) return b;
    if (e == 0.0f) return a;
    return a + (b - a) * e;
}
}  // namespace

// ---- the record ---------------------------------------------------------------------------------

double TweenCore::TotalDuration() const {
    // A negative loop count means endless, which gives infinity even when the duration is zero.
    // Otherwise 0.5 seconds with 3 loops gives 1.5; the delay is not included.
    return loops < 0 ? kInfinite : static_cast<double>(duration) * loops;
}

std::string TweenCore::Describe() const {
    // Indexed by the numeric value of TweenKind, so the order here must follow the enum.
    static constexpr const char* kinds[] = {"value", "rotation", "jump",        "path",
                                            "punch", "sequence", "delayed call"};
    std::string s = std::string("tween (") + kinds[static_cast<int>(kind)] + ")";
    if (idKind == IdKind::String) s = "tween \"" + idString + "\" (" + kinds[static_cast<int>(kind)] + ")";
    if (idKind == IdKind::Int)
        s = "tween " + std::to_string(idInt) + " (" + kinds[static_cast<int>(kind)] + ")";
    return s;
}

// ---- manager ------------------------------------------------------------------------------------

TweenManager::TweenManager(World& world) : world_(world), serial_(g_nextSerial++) {
    // Pushes this manager on the front of the list that FromSerial searches; the destructor
    // unlinks it again.
    nextLive_ = g_live;
    g_live = this;
    ReserveLane(kLaneReserve);
}

// Gives the lane and its scratch arrays capacity for n tweens up front, so that joining and
// regrouping need no allocation until the lane grows past n. A new lane array belongs in this list
// as well as in JoinLane, LeaveLane and, if it holds state between frames, RegroupLane.
void TweenManager::ReserveLane(size_t n) {
    FloatLane& l = lane_;
    // Regrouping swaps each lane array with its scratch twin, so both need the room.
    auto room = [n](auto&... v) { (v.reserve(n), ...); };
    room(l.slot, l.position, l.delay, l.duration, l.total, l.loops, l.loopType, l.ease, l.unscaled, l.targeted,
         l.overshoot, l.start, l.end, l.setter, l.nextPosition, l.progress, l.increment, l.value, l.done);
    room(laneOf_, laneScratch_, laneScratchU32_, laneScratchF64_, laneScratchI32_, laneScratchU8_, laneScratchF32_,
         laneScratchPtr_);
}

TweenManager::~TweenManager() {
    // Walks the links rather than the nodes, so removing the head of the list needs no separate
    // case.
    for (TweenManager** p = &g_live; *p; p = &(*p)->nextLive_)
        if (*p == this) {
            *p = nextLive_;
            break;
        }
}

TweenManager& TweenManager::Current() {
    return GetSystem<TweenManager>(CurrentWorld());
}

TweenManager* TweenManager::FromSerial(uint32_t serial) {
    for (TweenManager* m = g_live; m; m = m->nextLive_)
        if (m->serial_ == serial) return m;
    return nullptr;
}

void TweenManager::OnAfterUpdate() {
    const TimeState& t = TimeOf(world_);
    Update(t.deltaTime, t.unscaledDeltaTime);
}

// Runs one frame in two phases. ComputeLane first works out the results for the whole lane without
// calling user code, then the loop visits active_ in order and either commits a lane result or
// advances the tween directly. Setters and callbacks therefore run in list order whichever route a
// tween takes.
void TweenManager::Update(float dt, float udt) {
    if (lane_.size()) {
        if (dt >= 0 && udt >= 0) {
            // The test above is also false for a NaN delta. FloorNonNegative needs input that is
            // not negative, which is why the lane only accepts forward time.
            ComputeLane(dt, udt);
        } else {  // clocks running backwards (or broken): every tween takes the usual path
            while (lane_.size()) LeaveLane(Slot(lane_.slot.back()));
        }
    }
    size_t n = active_.size();  // tweens made during the pass start next frame
    for (size_t i = 0; i < n; ++i) {
        // Read afresh by position on each turn, because a callback may create a tween and make
        // active_ reallocate. The list does not shrink during the loop, since Compact runs after
        // it.
        const uint32_t index = active_[i];
        // Looked up at the tween's own turn and not before the loop: an earlier callback may have
        // pulled this tween out of the lane, or moved it to another place in it. Once out, it
        // still holds its old position and gets its whole step from AdvanceTop, so it moves
        // exactly once this frame.
        if (const uint32_t k = laneOf_[index]; k != kNoLane) {
            CommitLane(index, k);
            continue;
        }
        TweenCore& t = Slot(index);
        if (t.dead || t.parent) continue;
        AdvanceTop(t, t.unscaled ? udt : dt);
    }
    if (dirty_) Compact();
}

// ---- the float lane -----------------------------------------------------------------------------

bool TweenManager::LaneEligible(const TweenCore& t) const {
    return t.kind == TweenKind::Value && t.channel == Channel::Custom && t.components == 1 && t.started &&
           !t.parent && !t.paused && !t.dead && !t.finishing && !t.onUpdate && t.ease != Ease::Curve &&
           t.duration > 0 && std::holds_alternative<detail::Accessor<float>>(t.custom);
}

// Copies what the lane needs out of the record. From here until LeaveLane the lane holds the true
// position and the one in the record is stale, which is why PositionOf exists.
void TweenManager::JoinLane(TweenCore& t) {
    FloatLane& l = lane_;
    laneOf_[t.self] = static_cast<uint32_t>(l.size());
    l.slot.push_back(t.self);
    l.position.push_back(t.position);
    l.delay.push_back(t.delay);
    l.duration.push_back(t.duration);
    l.total.push_back(t.TotalDuration());
    l.loops.push_back(t.loops);
    l.loopType.push_back(static_cast<uint8_t>(t.loopType));
    l.ease.push_back(static_cast<uint8_t>(t.ease));
    l.unscaled.push_back(t.unscaled);
    l.targeted.push_back(t.hasTarget);
    l.overshoot.push_back(t.overshoot);
    l.start.push_back(t.start.v[0]);
    l.end.push_back(t.end.v[0]);
    // Points into the record itself. That stays valid while the tween is in the lane because
    // records are allocated singly, so growth of slots_ does not move them, and Compact clears
    // custom only after Release has taken the tween out.
    l.setter.push_back(&std::get<detail::Accessor<float>>(t.custom).set);
    // Placeholders that keep these arrays the same length as the others for LeaveLane. The tween
    // joins after its own turn, so they are not committed before the next ComputeLane overwrites
    // them.
    l.nextPosition.push_back(t.position);
    l.value.push_back(0.0f);
    l.done.push_back(0);
    l.regroup = true;
}

// Takes a tween out of the lane and hands its position back to the record; a tween outside the
// lane is left alone. The last entry fills the gap, so removal takes constant time but changes the
// lane order.
void TweenManager::LeaveLane(TweenCore& t) {
    const uint32_t k = laneOf_[t.self];
    if (k == kNoLane) return;
    FloatLane& l = lane_;
    t.position = l.position[k];
    const size_t last = l.size() - 1;
    auto move = [&](auto& v) {
        v[k] = v[last];
        v.pop_back();
    };
    // Must come before the arrays move, while l.slot[last] still names the tween that is about to
    // take place k. With entries A, B, C and A leaving, C is recorded at 0 and then copied there.
    if (k != last) laneOf_[l.slot[last]] = k;
    move(l.slot);
    move(l.position);
    move(l.delay);
    move(l.duration);
    move(l.total);
    move(l.loops);
    move(l.loopType);
    move(l.ease);
    move(l.unscaled);
    move(l.targeted);
    move(l.overshoot);
    move(l.start);
    move(l.end);
    move(l.setter);
    // The computed results move along with the entry, because this can happen between ComputeLane
    // and the commit of the tween that fills the gap. Progress and increment are not moved:
    // nothing reads them after the values are computed.
    move(l.nextPosition);
    move(l.value);
    move(l.done);
    // The filler may have a different ease from its new neighbours, which breaks the runs that
    // EaseRuns relies on.
    l.regroup = true;
    laneOf_[t.self] = kNoLane;
}

namespace {
// Takes InOutBounce as the last formula in the enum, so a formula added after it would get no run
// of its own.
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;  // the formulas; Curve never runs here

// One ease's formula over its run of the lane.
template <Ease E>
void EaseRun(size_t from, size_t to, const float* progress, const float* overshoot, const float* start,
             const float* end, const float* increment, float* value) {
    // The ease is a template argument, so the choice of formula is fixed for the whole loop rather
    // than made for each tween. Progress at or beyond 0 and 1 bypasses the formula, which lets Mix
    // return the exact end values.
    for (size_t k = from; k < to; ++k) {
        const float lt = progress[k];
        const float e = lt >= 1.0f ? 1.0f : lt <= 0.0f ? 0.0f : detail::ease::EvaluateEase(E, lt, overshoot[k]);
        const float inc = increment[k];
        // The second term shifts incremental loops by the full distance for each finished cycle.
        // From 0 to 10, halfway through cycle 2 with a linear ease, the result is 5 + 10 * 2 = 25.
        value[k] = Mix(start[k], end[k], e) + (inc != 0.0f ? (end[k] - start[k]) * inc : 0.0f);
    }
}

// Expands to one EaseRun call for each ease, in enum order, each covering easeStart[I] up to
// easeStart[I + 1]. An ease that no tween uses has equal bounds and its loop does nothing.
template <size_t... I>
void EaseRuns(std::index_sequence<I...>, const uint32_t* easeStart, const float* progress, const float* overshoot,
              const float* start, const float* end, const float* increment, float* value) {
    (EaseRun<static_cast<Ease>(I)>(easeStart[I], easeStart[I + 1], progress, overshoot, start, end, increment,
                                    value),
     ...);
}

// floor(q) for q >= 0, without a call, so that the loop around it can use vector instructions:
// rounding through 2^52 gives the nearest integer, one too many when q rounded up.
inline double FloorNonNegative(double q) {
    constexpr double kTwo52 = 4503599627370496.0;
    // Written as a negated comparison so that NaN also returns here unchanged.
    if (!(q < kTwo52)) return q;  // already a whole number
    // For q = 2.7 the sum rounds to 3, which is above q, so the result is 2; for q = 2.3 it rounds
    // to 2 and stays. This depends on strict floating-point arithmetic: a build option that lets
    // the compiler reorder sums would cancel the constant and return q itself.
    const double r = (q + kTwo52) - kTwo52;
    return r > q ? r - 1.0 : r;
}

// Reorders v so that entry i comes from from[i]. The swap leaves the old buffer in scratch for the
// next array of the same type, so no copy back is needed, but pointers taken from v.data() earlier
// no longer point at its contents.
template <class T>
void Permute(std::vector<T>& v, const std::vector<uint32_t>& from, std::vector<T>& scratch) {
    scratch.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) scratch[i] = v[from[i]];
    v.swap(scratch);
}
}  // namespace

// Sorts the lane by ease so that each formula runs over one unbroken stretch, and records the
// stretches in easeStart. Equal eases keep their relative order.
void TweenManager::RegroupLane() {
    FloatLane& l = lane_;
    const size_t n = l.size();
    // A stable counting sort by ease; values outside the formulas (the API never sets them) go
    // last and take the general evaluation.
    uint32_t count[kEaseCount + 2] = {};
    // Counts are stored one place up, so that the running sum turns count[e] into the first index
    // of ease e. For eases 2, 0, 2 the tally begins 0, 1, 0, 2 and the sums 0, 1, 1, 3: ease 0
    // starts at 0 and ease 2 at 1.
    for (size_t k = 0; k < n; ++k) ++count[std::min<int>(l.ease[k], kEaseCount) + 1];
    for (int e = 0; e <= kEaseCount; ++e) count[e + 1] += count[e];
    // Copied before the next loop, which uses count as write cursors and advances them.
    for (int e = 0; e <= kEaseCount + 1; ++e) l.easeStart[e] = count[e];
    std::vector<uint32_t>& from = laneScratch_;
    from.resize(n);
    // Builds the map from new place to old place. In the example of eases 2, 0, 2 it comes out as
    // 1, 0, 2.
    for (size_t k = 0; k < n; ++k) from[count[std::min<int>(l.ease[k], kEaseCount)]++] = static_cast<uint32_t>(k);
    // Only arrays that last from frame to frame are reordered. The next positions, progress,
    // increments, values and done flags are rewritten by ComputeLane straight afterwards.
    Permute(l.slot, from, laneScratchU32_);
    Permute(l.position, from, laneScratchF64_);
    Permute(l.delay, from, laneScratchF64_);
    Permute(l.duration, from, laneScratchF64_);
    Permute(l.total, from, laneScratchF64_);
    Permute(l.loops, from, laneScratchI32_);
    Permute(l.loopType, from, laneScratchU8_);
    Permute(l.ease, from, laneScratchU8_);
    Permute(l.unscaled, from, laneScratchU8_);
    Permute(l.targeted, from, laneScratchU8_);
    Permute(l.overshoot, from, laneScratchF32_);
    Permute(l.start, from, laneScratchF32_);
    Permute(l.end, from, laneScratchF32_);
    Permute(l.setter, from, laneScratchPtr_);
    // The reverse map has to follow the new order, or Update would commit another tween's result.
    for (size_t k = 0; k < n; ++k) laneOf_[l.slot[k]] = static_cast<uint32_t>(k);
    l.regroup = false;
}

// The same steps as AdvanceTop, Apply and Evaluate take for one of these tweens, in the same
// order and precision, so a tween gives the same values in the lane as out of it.
void TweenManager::ComputeLane(float dt, float udt) {
    FloatLane& l = lane_;
    if (l.regroup) RegroupLane();
    const size_t n = l.size();
    // Progress and increment are not kept in step by JoinLane and LeaveLane, so they get their
    // length here.
    l.nextPosition.resize(n);
    l.progress.resize(n);
    l.increment.resize(n);
    l.value.resize(n);
    l.done.resize(n);
    // Taken after regrouping and resizing, since both can change which buffers the arrays own. No
    // user code runs in this method, so the pointers stay valid to its end.
    const double* position = l.position.data();
    const double* delay = l.delay.data();
    const double* duration = l.duration.data();
    const double* total = l.total.data();
    const int32_t* loops = l.loops.data();
    const uint8_t* loopType = l.loopType.data();
    const uint8_t* unscaled = l.unscaled.data();
    double* next = l.nextPosition.data();
    float* progress = l.progress.data();
    float* increment = l.increment.data();
    uint8_t* done = l.done.data();
    const double scaled = dt, real = udt;
    for (size_t k = 0; k < n; ++k) {
        const double p = position[k] + (unscaled[k] ? real : scaled);
        // The new position is kept apart from the current one until CommitLane. A tween that
        // leaves the lane before its turn then still has its position from the previous frame.
        next[k] = p;
        double local = p - delay[k];
        const double dur = duration[k];
        const int32_t cycles = loops[k];
        const bool finished = local >= total[k];
        done[k] = finished;
        // Clamping to the total makes the final value independent of how far the frame overshot.
        // An endless tween has an infinite total and does not finish here.
        if (finished) local = total[k];
        if (local < 0) local = 0;
        double c = FloorNonNegative(local / dur);
        float linear;
        // The exact end belongs to the last cycle and not to one past it. With a duration of 2 and
        // 3 loops, local 6 gives c = 3, which becomes cycle 2 at progress 1; local 5 gives c = 2
        // at progress 0.5.
        if (cycles >= 0 && c >= cycles) {
            c = cycles - 1;
            linear = 1.0f;
        } else {
            linear = static_cast<float>((local - c * dur) / dur);
        }
        // Endless tweens have no upper limit on c, and converting a double outside the range of
        // int is undefined, hence the cap.
        const int cycle = static_cast<int>(std::min(c, 2.0e9));
        const auto type = static_cast<LoopType>(loopType[k]);
        // Odd yoyo cycles run backwards. With two loops the last cycle is 1, so at the end linear
        // 1 becomes progress 0 and the tween rests on its start value.
        progress[k] = type == LoopType::Yoyo && (cycle & 1) ? 1.0f - linear : linear;
        increment[k] = type == LoopType::Incremental ? static_cast<float>(cycle) : 0.0f;
    }
    const float* overshoot = l.overshoot.data();
    const float* start = l.start.data();
    const float* end = l.end.data();
    float* value = l.value.data();
    EaseRuns(std::make_index_sequence<kEaseCount>{}, l.easeStart, progress, overshoot, start, end, increment, value);
    // Entries whose ease has no run of its own were sorted to the end; their ease is looked up for
    // each tween.
    for (size_t k = l.easeStart[kEaseCount]; k < n; ++k) {
        const float lt = progress[k];
        const float e = lt >= 1.0f   ? 1.0f
                        : lt <= 0.0f ? 0.0f
                                     : detail::ease::EvaluateEase(static_cast<Ease>(l.ease[k]), lt, overshoot[k]);
        const float inc = increment[k];
        value[k] = Mix(start[k], end[k], e) + (inc != 0.0f ? (end[k] - start[k]) * inc : 0.0f);
    }
}

// Delivers one precomputed result to the tween's setter. The setter is user code that can kill
// this tween, edit it or change the lane around it, so after the call k is no longer used and the
// tween is found again through its slot index.
void TweenManager::CommitLane(uint32_t index, uint32_t k) {
    FloatLane& l = lane_;
    // Checked here rather than in ComputeLane because a callback earlier in the same pass may have
    // destroyed the target.
    if (l.targeted[k] && !Slot(index).target.GetObject()) {
        TweenCore& t = Slot(index);
        LeaveLane(t);
        Release(t, false);  // its target is gone: end without touching it
        return;
    }
    // Stored before the setter runs, so that a setter which asks for the position, or takes the
    // tween out of the lane, sees this frame's value.
    l.position[k] = l.nextPosition[k];
    // Read now because the entry may move or vanish during the setter call.
    const bool done = l.done[k];
    try {
        (*l.setter[k])(l.value[k]);
    } catch (const std::exception& e) {
        TweenCore& t = Slot(index);
        LeaveLane(t);
        Fail(t, "setter", e.what());
        Release(t, false);
        return;
    } catch (...) {
        TweenCore& t = Slot(index);
        LeaveLane(t);
        Fail(t, "setter", "unknown exception");
        Release(t, false);
        return;
    }
    if (laneOf_[index] == kNoLane) {
        // The setter changed the tween: the rest of its turn goes the usual way.
        TweenCore& t = Slot(index);
        RunCallback(t, t.onUpdate, "OnUpdate");
        if (done && !t.dead && !t.finishing) Finish(t);
        return;
    }
    if (done) {
        TweenCore& t = Slot(index);
        LeaveLane(t);
        Finish(t);
    }
}

// Drops dead and nested tweens from the top-level list, keeping the order of the rest, and then
// recycles the released slots. Update calls it after its loop, when that loop no longer depends on
// positions in active_.
void TweenManager::Compact() {
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [&](uint32_t i) { return Slot(i).dead || Slot(i).parent != 0; }),
                  active_.end());
    for (uint32_t i : pendingFree_) {
        TweenCore& t = Slot(i);
        // Dropped here, not at the kill: the kill may come from inside one of these callbacks.
        t.onUpdate = nullptr;
        t.onComplete = nullptr;
        t.onKill = nullptr;
        t.action = nullptr;
        t.custom = std::monostate{};
        t.transform = nullptr;
        t.target.Reset();
        t.inUse = false;
        // Raising the generation makes old handles to this slot fail in Peek. Zero is skipped on
        // wrap-around because Peek treats it as no tween.
        if (++t.generation == 0) t.generation = 1;
        free_.push_back(i);
    }
    pendingFree_.clear();
    dirty_ = false;
}

// Takes a free slot, or adds one, and resets it to the defaults of a new tween. The callbacks,
// accessor, transform and target are not reset here since Compact cleared them when the slot was
// freed. The returned reference survives later calls because records do not move.
TweenCore& TweenManager::Create(TweenKind kind, float duration, const char* caller, TweenHandle& out) {
    // The negated comparison also rejects NaN, and the second test rejects infinity.
    if (!(duration >= 0.0f) || !std::isfinite(duration))
        throw std::invalid_argument(
            std::string(caller) + ": duration must be a finite number of seconds >= 0, got " + Num(duration));
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<TweenCore>());
        slots_.back()->self = index;
        // laneOf_ runs parallel to slots_, with one entry for each slot.
        laneOf_.push_back(kNoLane);
    }
    TweenCore& t = Slot(index);
    t.parent = 0;
    t.inUse = true;
    t.dead = t.paused = t.started = t.relative = t.unscaled = t.hasTarget = false;
    t.completedOnce = t.silenced = t.finishing = false;
    t.kind = kind;
    t.channel = Channel::Custom;
    t.components = 1;
    t.loopType = LoopType::Restart;
    // A sequence defaults to linear so that its children play at their own pace; another ease
    // would bend the timeline they all share.
    t.ease = kind == TweenKind::Sequence ? Ease::Linear : Eases::kDefault;
    t.overshoot = Eases::kDefaultOvershoot;
    t.duration = duration;
    t.delay = 0;
    t.loops = 1;
    t.position = 0;
    t.idKind = detail::IdKind::None;
    t.idString.clear();
    t.idInt = 0;
    t.given = t.start = t.end = {};
    t.qGiven = t.qStart = t.qEnd = Quaternion::identity();
    t.byEuler = false;
    t.jumpHeight = 0;
    t.jumps = 1;
    t.punch = {};
    t.vibrato = 10;
    t.elasticity = 1;
    t.pathOffset = {};
    t.children.clear();
    t.seqLength = 0;
    t.lastPlaced = 0;
    // Minus one means the sequence has not been driven yet, which keeps DriveSequence from
    // treating the first call as a change of cycle.
    t.seqTime = -1;
    t.seqCycle = 0;
    active_.push_back(index);
    out = TweenHandle(serial_, index, t.generation);
    return t;
}

// Looks a handle up without disturbing the lane. A slot that was released or reused gives null,
// but a nested tween is still found. The position of the result should be read through PositionOf,
// as the record's own may be stale.
const TweenCore* TweenManager::Peek(uint32_t index, uint32_t generation) const {
    if (generation == 0 || index >= slots_.size()) return nullptr;
    TweenCore& t = Slot(index);
    return t.inUse && !t.dead && t.generation == generation ? &t : nullptr;
}

// The lookup for callers that may change the tween. It leaves the lane first, because the lane
// would go on using its old copies of the edited fields; AdvanceTop lets it join again after its
// next turn if it still qualifies.
TweenCore* TweenManager::Resolve(uint32_t index, uint32_t generation) {
    auto* t = const_cast<TweenCore*>(Peek(index, generation));
    if (t) LeaveLane(*t);
    return t;
}

double TweenManager::PositionOf(const TweenCore& t) const {
    const uint32_t k = laneOf_[t.self];
    return k == kNoLane ? t.position : lane_.position[k];
}

// ---- failures and callbacks ---------------------------------------------------------------------

void TweenManager::Fail(TweenCore& t, const char* which, const char* what) {
    const Object* obj = t.hasTarget ? t.target.GetObject() : nullptr;
    std::string callback = t.Describe() + "." + which;
    ReportFailure(obj, callback.c_str(), what);
}

// Runs user code so that an exception is reported and goes no further. Unlike a failing getter or
// setter, a failing callback does not end the tween.
void TweenManager::RunCallback(TweenCore& t, const std::function<void()>& fn, const char* which) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Fail(t, which, e.what());
    } catch (...) {
        Fail(t, which, "unknown exception");
    }
}

// ---- reading and writing values -----------------------------------------------------------------

bool TweenManager::Read(TweenCore& t, float* out) {
    try {
        switch (t.channel) {
            case Channel::Custom:
                std::visit(
                    [&](auto& acc) {
                        using A = std::decay_t<decltype(acc)>;
                        if constexpr (!std::is_same_v<A, std::monostate>) ToFloats(acc.get(), out);
                    },
                    t.custom);
                break;
            case Channel::Position:
                ToFloats(t.transform->position(), out);
                break;
            case Channel::LocalPosition:
                ToFloats(t.transform->localPosition(), out);
                break;
            case Channel::PositionX:
                out[0] = t.transform->position().x;
                break;
            case Channel::PositionY:
                out[0] = t.transform->position().y;
                break;
            case Channel::PositionZ:
                out[0] = t.transform->position().z;
                break;
            case Channel::LocalPositionX:
                out[0] = t.transform->localPosition().x;
                break;
            case Channel::LocalPositionY:
                out[0] = t.transform->localPosition().y;
                break;
            case Channel::LocalPositionZ:
                out[0] = t.transform->localPosition().z;
                break;
            case Channel::LocalScale:
                ToFloats(t.transform->localScale(), out);
                break;
            // Rotations are quaternions and go through ReadRotation and WriteRotation instead.
            case Channel::Rotation:
            case Channel::LocalRotation:
                break;
        }
        return true;
    } catch (const std::exception& e) {
        Fail(t, "getter", e.what());
    } catch (...) {
        Fail(t, "getter", "unknown exception");
    }
    return false;
}

bool TweenManager::Write(TweenCore& t, const float* v) {
    try {
        switch (t.channel) {
            case Channel::Custom:
                std::visit(
                    [&](auto& acc) {
                        using A = std::decay_t<decltype(acc)>;
                        if constexpr (!std::is_same_v<A, std::monostate>) {
                            using T = std::decay_t<decltype(acc.get())>;
                            acc.set(FromFloats<T>(v));
                        }
                    },
                    t.custom);
                break;
            case Channel::Position:
                t.transform->SetPosition(FromFloats<Vector3>(v));
                break;
            case Channel::LocalPosition:
                t.transform->SetLocalPosition(FromFloats<Vector3>(v));
                break;
            case Channel::PositionX:
            case Channel::PositionY:
            case Channel::PositionZ: {
                Vector3 p = t.transform->position();
                // Replaces one axis of the present vector, so other code, or another tween, can
                // move the remaining axes. The subtraction yields 0, 1 or 2 only while the X, Y
                // and Z channels stay consecutive in the enum.
                p[static_cast<int>(t.channel) - static_cast<int>(Channel::PositionX)] = v[0];
                t.transform->SetPosition(p);
                break;
            }
            case Channel::LocalPositionX:
            case Channel::LocalPositionY:
            case Channel::LocalPositionZ: {
                Vector3 p = t.transform->localPosition();
                p[static_cast<int>(t.channel) - static_cast<int>(Channel::LocalPositionX)] = v[0];
                t.transform->SetLocalPosition(p);
                break;
            }
            case Channel::LocalScale:
                t.transform->SetLocalScale(FromFloats<Vector3>(v));
                break;
            case Channel::Rotation:
            case Channel::LocalRotation:
                break;
        }
        return true;
    } catch (const std::exception& e) {
        Fail(t, "setter", e.what());
    } catch (...) {
        Fail(t, "setter", "unknown exception");
    }
    return false;
}

bool TweenManager::ReadRotation(TweenCore& t, Quaternion& out) {
    try {
        out = t.channel == Channel::Rotation ? t.transform->rotation() : t.transform->localRotation();
        return true;
    } catch (const std::exception& e) {
        Fail(t, "getter", e.what());
    }
    return false;
}

bool TweenManager::WriteRotation(TweenCore& t, const Quaternion& q) {
    try {
        if (t.channel == Channel::Rotation)
            t.transform->SetRotation(q);
        else
            t.transform->SetLocalRotation(q);
        return true;
    } catch (const std::exception& e) {
        Fail(t, "setter", e.what());
    }
    return false;
}

// ---- evaluation ---------------------------------------------------------------------------------

bool TweenManager::Begin(TweenCore& t) {
    t.started = true;
    switch (t.kind) {
        case TweenKind::Value:
        case TweenKind::Jump:
            if (!Read(t, t.start.v)) return false;
            // With a start of 3 and a given value of 2, a relative tween ends at 5 and an absolute
            // one at 2. All four components are filled; those the channel does not use are never
            // written out.
            for (int i = 0; i < 4; ++i) t.end.v[i] = t.relative ? t.start.v[i] + t.given.v[i] : t.given.v[i];
            return true;
        case TweenKind::Rotation: {
            if (!ReadRotation(t, t.qStart)) return false;
            Quaternion g = t.byEuler ? Quaternion::Euler(t.given.v[0], t.given.v[1], t.given.v[2]) : t.qGiven;
            t.qEnd = t.relative ? t.qStart * g : g;
            return true;
        }
        case TweenKind::Path:
            if (!Read(t, t.start.v)) return false;
            // A relative path is shifted as a whole by the object's position; an absolute path is
            // used as it stands.
            t.pathOffset = t.relative ? FromFloats<Vector3>(t.start.v) : Vector3{};
            return true;
        case TweenKind::Punch:
            return Read(t, t.start.v);
        case TweenKind::Sequence:
        case TweenKind::Callback:
            return true;
    }
    return true;
}

// Swaps the usual roles: the present value becomes the end and the given value the start. The
// start is written at once, so the object jumps there without waiting for the first update or the
// delay.
void TweenManager::MakeFrom(TweenCore& t) {
    if (t.kind != TweenKind::Value && t.kind != TweenKind::Rotation)
        throw std::logic_error("TweenHandle::From: only value and rotation tweens can play from a value");
    if (t.started) throw std::logic_error("TweenHandle::From: the tween has already started");
    // Stops Begin from running later, which would read the value just written and overwrite both
    // ends.
    t.started = true;
    bool ok;
    if (t.kind == TweenKind::Value) {
        ok = Read(t, t.end.v);
        if (ok) {
            // If the object is at 10 and the given value is -4, a relative tween plays from 6 to
            // 10.
            for (int i = 0; i < 4; ++i) t.start.v[i] = t.relative ? t.end.v[i] + t.given.v[i] : t.given.v[i];
            ok = Write(t, t.start.v);
        }
    } else {
        ok = ReadRotation(t, t.qEnd);
        if (ok) {
            Quaternion g = t.byEuler ? Quaternion::Euler(t.given.v[0], t.given.v[1], t.given.v[2]) : t.qGiven;
            t.qStart = t.relative ? t.qEnd * g : g;
            ok = WriteRotation(t, t.qStart);
        }
    }
    if (!ok) Release(t, false);
}

// Turns time since the delay into a cycle number and the progress within it, then evaluates.
// ComputeLane repeats this arithmetic for the lane, so a change here must be made there too, or a
// tween would jump when it joins or leaves. False means the value could not be written.
bool TweenManager::Apply(TweenCore& t, double local, bool silent) {
    double total = t.TotalDuration();
    if (local > total) local = total;
    if (local < 0) local = 0;
    const double dur = t.duration;
    int cycle;
    float linear;
    // With no duration there is nothing to divide by, so the tween goes straight to the end of its
    // last cycle.
    if (dur <= 0.0) {
        cycle = t.loops < 0 ? 0 : t.loops - 1;
        linear = 1.0f;
    } else {
        double c = std::floor(local / dur);
        if (t.loops >= 0 && c >= t.loops) {
            c = t.loops - 1;
            linear = 1.0f;
        } else {
            linear = static_cast<float>((local - c * dur) / dur);
        }
        cycle = static_cast<int>(std::min(c, 2.0e9));
    }
    bool reversed = t.loopType == LoopType::Yoyo && (cycle & 1);
    return Evaluate(t, cycle, linear, reversed, silent);
}

// Eases the progress and writes the value for the tween's kind. The silent flag only matters to
// sequences, where it holds back the children's completion and inserted callbacks.
bool TweenManager::Evaluate(TweenCore& t, int cycle, float linear, bool reversed, bool silent) {
    float lt = reversed ? 1.0f - linear : linear;
    float e;
    if (t.ease == Ease::Curve)
        e = t.curve.Evaluate(lt);
    else
        e = lt >= 1.0f ? 1.0f : (lt <= 0.0f ? 0.0f : Eases::Evaluate(t.ease, lt, t.overshoot));
    // Full cycles to add for incremental looping. Values, jumps and paths use it; rotations and
    // punches do not.
    const float k = t.loopType == LoopType::Incremental ? static_cast<float>(cycle) : 0.0f;
    float v[4];
    switch (t.kind) {
        case TweenKind::Value:
            for (int i = 0; i < t.components; ++i)
                v[i] =
                    Mix(t.start.v[i], t.end.v[i], e) + (k != 0.0f ? (t.end.v[i] - t.start.v[i]) * k : 0.0f);
            return Write(t, v);
        case TweenKind::Rotation: {
            Quaternion q =
                e == 1.0f ? t.qEnd : (e == 0.0f ? t.qStart : Quaternion::SlerpUnclamped(t.qStart, t.qEnd, e));
            return WriteRotation(t, q);
        }
        case TweenKind::Jump:
            for (int i = 0; i < 3; ++i)
                v[i] =
                    Mix(t.start.v[i], t.end.v[i], e) + (k != 0.0f ? (t.end.v[i] - t.start.v[i]) * k : 0.0f);
            // The arc follows plain progress and not the eased value, so an ease changes the
            // travel but not the timing of the hops.
            v[1] += Motion::JumpHeight(lt, t.jumpHeight, t.jumps);
            return Write(t, v);
        case TweenKind::Path: {
            Vector3 p = t.path.Evaluate(e) + t.pathOffset;
            // Each finished cycle moves the path on by the distance from its first point to its
            // last.
            if (k != 0.0f) p += (t.path.Evaluate(1.0f) - t.path.Evaluate(0.0f)) * k;
            ToFloats(p, v);
            return Write(t, v);
        }
        case TweenKind::Punch: {
            float f = Motion::Punch(e, t.vibrato, t.elasticity);
            Vector3 p = FromFloats<Vector3>(t.start.v) + t.punch * f;
            ToFloats(p, v);
            return Write(t, v);
        }
        case TweenKind::Sequence:
            // The eased value becomes the playhead time. A child that fails is silenced on its
            // own, so the sequence itself reports success.
            DriveSequence(t, cycle, static_cast<double>(e) * t.seqLength, silent);
            return true;
        case TweenKind::Callback:
            return true;
    }
    return true;
}

// ---- sequences ----------------------------------------------------------------------------------

void TweenManager::DriveSequence(TweenCore& s, int cycle, double time, bool silent) {
    if (s.seqTime >= 0 && cycle != s.seqCycle && s.loopType != LoopType::Yoyo) {
        // A new cycle: finish the old one, then put every child back to its start.
        for (auto& c : s.children) DriveChild(s, c, s.seqLength, silent);
        RewindChildren(s, silent);
    }
    s.seqCycle = cycle;
    bool forward = time >= s.seqTime;
    s.seqTime = time;
    if (forward) {
        for (size_t i = 0; i < s.children.size(); ++i) DriveChild(s, s.children[i], time, silent);
    } else {
        // Backwards, later children go first. If A starts at 0 and B at 1 on the same property,
        // moving back to 0.5 makes B restore its start value and then A write the value for 0.5;
        // the other order would leave B's value in place.
        for (size_t i = s.children.size(); i-- > 0;) DriveChild(s, s.children[i], time, silent);
    }
}

// Puts reached children back to their start values and marks all of them unreached, so that
// callbacks and OnComplete can fire again in the next cycle. It goes from last to first so that
// the earliest child on a shared property has the final word.
void TweenManager::RewindChildren(TweenCore& s, bool silent) {
    for (size_t i = s.children.size(); i-- > 0;) {
        detail::SeqChild& c = s.children[i];
        TweenCore& ch = Slot(c.index);
        if (c.last >= 0 && ch.started && !ch.silenced && ch.kind != TweenKind::Callback) {
            if (ch.kind == TweenKind::Sequence) {
                RewindChildren(ch, silent);
                // The nested sequence then treats its next drive as its first and does not finish
                // an old cycle.
                ch.seqTime = -1;
            } else if (!Apply(ch, 0, silent)) {
                ch.silenced = true;
            }
        }
        c.last = -1;
        ch.completedOnce = false;
    }
}

// Brings one child to the sequence's playhead. c.last remembers the child's local time from the
// previous call, with -1 for not reached yet. A child that fails or loses its target is silenced,
// and the rest of the sequence carries on.
void TweenManager::DriveChild(TweenCore& s, detail::SeqChild& c, double time, bool silent) {
    TweenCore& ch = Slot(c.index);
    // The second test matters when a callback of an earlier child has released the sequence while
    // DriveSequence is still looping.
    if (ch.silenced || s.dead) return;
    if (ch.hasTarget && !ch.target.GetObject()) {
        ch.silenced = true;  // its target is gone: leave it untouched from now on
        return;
    }
    double local = time - c.at;
    if (local < 0) {
        // The playhead moved back to before the child, so its start value is restored and its
        // completion can fire again.
        if (c.last >= 0 && ch.started && ch.kind != TweenKind::Callback) {
            if (!Apply(ch, 0, silent)) ch.silenced = true;
        }
        c.last = -1;
        ch.completedOnce = false;
        return;
    }
    if (local > c.length) local = c.length;
    // A child at 1 with length 2 clamps to 2 for any playhead from 3 on, so it is written once
    // there and then skipped.
    if (local == c.last) return;  // finished or waiting children cost nothing
    bool reached = c.last < 0;
    c.last = local;
    if (ch.kind == TweenKind::Callback) {
        // An inserted callback has length 0, so its local time clamps to 0: it fires when first
        // reached, and the equality test above skips it until it is unreached again. In a silent
        // drive it counts as reached without being run.
        if (reached && !silent) RunCallback(ch, ch.action, "callback");
        return;
    }
    double inner = local - ch.delay;
    if (inner < 0) {
        // Still within the child's delay. A started child can only be here because time went back
        // or it was rewound, so it is held at its start.
        if (ch.started && !Apply(ch, 0, silent)) ch.silenced = true;
        return;
    }
    if (!ch.started && !Begin(ch)) {
        ch.silenced = true;
        return;
    }
    if (!Apply(ch, inner, silent)) {
        ch.silenced = true;
        return;
    }
    RunCallback(ch, ch.onUpdate, "OnUpdate");
    if (inner >= ch.TotalDuration()) {
        // OnComplete fires once for each arrival at the end, and again only after the playhead has
        // dropped below the end or the child was rewound.
        if (!ch.completedOnce) {
            ch.completedOnce = true;
            if (!silent) RunCallback(ch, ch.onComplete, "OnComplete");
        }
    } else {
        ch.completedOnce = false;
    }
}

// Places a tween on a sequence's timeline. Every check comes before the first change, so a throw
// leaves both tweens in place, apart from the child having left the lane.
void TweenManager::Nest(TweenCore& seq, const TweenHandle& handle, double at, const char* caller) {
    // The outer sequence copied this one's length when it was nested, so a later addition would
    // not be counted there.
    if (seq.parent)
        throw std::logic_error(std::string(caller) + ": the sequence is itself nested in a sequence");
    if (seq.started || seq.position > 0)
        throw std::logic_error(std::string(caller) + ": the sequence has already started");
    if (!(at >= 0) || !std::isfinite(at))
        throw std::invalid_argument(std::string(caller) + ": position must be >= 0 seconds, got " + Num(at));
    TweenCore* c = handle.Manager() == this ? Resolve(handle.index_, handle.generation_) : nullptr;
    if (!c)
        throw std::logic_error(std::string(caller) +
                               ": the tween is not active (finished, killed or never made)");
    if (c == &seq) throw std::logic_error(std::string(caller) + ": a sequence cannot contain itself");
    if (c->parent)
        throw std::logic_error(std::string(caller) + ": the " + c->Describe() + " is already in a sequence");
    if (c->started || c->position > 0)
        throw std::logic_error(std::string(caller) + ": the " + c->Describe() + " has already started");
    // An endless child has infinite length, which would make the sequence's own duration infinite.
    if (c->loops < 0)
        throw std::logic_error(std::string(caller) + ": the " + c->Describe() +
                               " loops for ever and cannot be nested");
    // Stored plus one, so that 0 can mean no parent although slot 0 is a valid sequence.
    c->parent = seq.self + 1;
    dirty_ = true;  // leaves the top-level list at the next compaction
    detail::SeqChild child{c->self, at, c->delay + c->TotalDuration(), -1};
    // Finds the first child that starts later, so children stay sorted by start and equal starts
    // keep the order of insertion. Adding at 1 to starts 0, 1, 1, 2 inserts before the 2.
    auto pos = std::upper_bound(seq.children.begin(), seq.children.end(), at,
                                [](double a, const detail::SeqChild& x) { return a < x.at; });
    seq.children.insert(pos, child);
    seq.lastPlaced = at;
    // A child at 1.5 with a delay of 0.5 and a total of 1 has length 1.5, so a sequence of length
    // 2 grows to 3.
    seq.seqLength = std::max(seq.seqLength, at + child.length);
    seq.duration = static_cast<float>(seq.seqLength);
}

void TweenManager::NestCallback(TweenCore& seq, double at, std::function<void()> fn) {
    TweenHandle h;
    TweenCore& c = Create(TweenKind::Callback, 0.0f, "Sequence::InsertCallback", h);
    c.action = std::move(fn);
    try {
        Nest(seq, h, at, "Sequence::InsertCallback");
    } catch (...) {
        // Otherwise the refused callback would stay in the top-level list and fire as a delayed
        // call.
        Release(c, false);
        throw;
    }
}

// ---- running, finishing, killing ----------------------------------------------------------------

void TweenManager::AdvanceTop(TweenCore& t, float dt) {
    // Comes before the pause test, so a paused tween whose target has gone is still cleaned up.
    if (t.hasTarget && !t.target.GetObject()) {
        Release(t, false);  // its target is gone: end without touching it
        return;
    }
    if (t.paused) return;
    t.position += dt;
    double local = t.position - t.delay;
    if (local < 0) return;
    if (!t.started && !Begin(t)) {
        Release(t, false);
        return;
    }
    double total = t.TotalDuration();
    bool done = local >= total;
    if (!Apply(t, done ? total : local, false)) {
        Release(t, false);
        return;
    }
    RunCallback(t, t.onUpdate, "OnUpdate");
    if (done) {
        // OnUpdate or the setter may already have killed or completed the tween, and a second
        // Finish would run its completion again.
        if (!t.dead && !t.finishing) Finish(t);
    } else if (LaneEligible(t)) {
        JoinLane(t);
    }
}

// Runs the normal ending: the delayed action if there is one, then OnComplete, then OnKill through
// Release. Setting finishing first makes a kill or complete call from inside those callbacks
// return at once.
void TweenManager::Finish(TweenCore& t) {
    t.finishing = true;
    if (t.kind == TweenKind::Callback) RunCallback(t, t.action, "callback");
    if (!t.dead) RunCallback(t, t.onComplete, "OnComplete");
    Release(t, true);
}

// Writes the value the tween should rest on when it is ended early.
bool TweenManager::ApplyEnd(TweenCore& t, bool silent) {
    double total = t.TotalDuration();
    if (total < kInfinite) return Apply(t, total, silent);
    // An endless tween ends its current cycle.
    int cycle = 0;
    // With a position of 5, a delay of 1 and a duration of 1.5, 4 / 1.5 gives cycle 2, which is
    // taken to its end. An odd yoyo cycle ends on the start value.
    if (t.duration > 0)
        cycle =
            static_cast<int>(std::min(std::floor(std::max(0.0, t.position - t.delay) / t.duration), 2.0e9));
    return Evaluate(t, cycle, 1.0f, t.loopType == LoopType::Yoyo && (cycle & 1), silent);
}

// Ends a tween early, first moving it to its end value if complete is set. That move is silent:
// OnUpdate and OnKill run, but neither the tween's OnComplete nor its children's completions and
// callbacks do. A nested tween is left alone, since its sequence controls its life.
void TweenManager::KillCore(TweenCore& t, bool complete) {
    if (t.dead || t.finishing || t.parent) return;
    // Brings the true position back into the record, which ApplyEnd needs for endless tweens.
    LeaveLane(t);
    t.finishing = true;
    if (t.hasTarget && !t.target.GetObject()) {
        Release(t, false);
        return;
    }
    if (complete) {
        if (!t.started && !Begin(t)) {
            Release(t, false);
            return;
        }
        if (!ApplyEnd(t, true)) {
            Release(t, false);
            return;
        }
        RunCallback(t, t.onUpdate, "OnUpdate");
    }
    Release(t, true);
}

// Jumps to the end as if the tween had run its course. Unlike a completing kill it is not silent,
// so children's callbacks and OnComplete run as well as OnKill.
void TweenManager::CompleteCore(TweenCore& t) {
    if (t.dead || t.finishing || t.parent) return;
    LeaveLane(t);
    t.finishing = true;
    if (t.hasTarget && !t.target.GetObject()) {
        Release(t, false);
        return;
    }
    if ((!t.started && !Begin(t)) || !ApplyEnd(t, false)) {
        Release(t, false);
        return;
    }
    RunCallback(t, t.onUpdate, "OnUpdate");
    if (!t.dead) Finish(t);
}

// The common exit for every tween. The early return on dead keeps a slot from entering
// pendingFree_ twice, and so from being handed out twice by Create. Children are released along
// with their sequence.
void TweenManager::Release(TweenCore& t, bool fireKill) {
    if (t.dead) return;
    LeaveLane(t);
    // Set before OnKill runs, so a handle to this tween used inside that callback already finds
    // nothing.
    t.dead = true;  // handles turn inert from here on
    if (fireKill) RunCallback(t, t.onKill, "OnKill");
    for (auto& c : t.children) Release(Slot(c.index), fireKill);
    pendingFree_.push_back(t.self);
    dirty_ = true;
}

// Counts matching top-level tweens and passes them to KillCore. The end is fixed before the loop,
// so tweens made by the callbacks it triggers are spared; killing only marks slots, so the
// positions in active_ hold.
int TweenManager::Kill(std::string_view id, bool complete) {
    int n = 0;
    for (size_t i = 0, end = active_.size(); i < end; ++i) {
        TweenCore& t = Slot(active_[i]);
        if (!t.dead && !t.parent && t.HasId(id)) {
            KillCore(t, complete);
            ++n;
        }
    }
    return n;
}

int TweenManager::Kill(int id, bool complete) {
    int n = 0;
    for (size_t i = 0, end = active_.size(); i < end; ++i) {
        TweenCore& t = Slot(active_[i]);
        if (!t.dead && !t.parent && t.HasId(id)) {
            KillCore(t, complete);
            ++n;
        }
    }
    return n;
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    // A null target matches nothing, so tweens without a target are not swept up by it.
    if (!target) return 0;
    RefBase ref(target);
    int n = 0;
    for (size_t i = 0, end = active_.size(); i < end; ++i) {
        TweenCore& t = Slot(active_[i]);
        if (!t.dead && !t.parent && t.hasTarget && t.target.SameTarget(ref)) {
            KillCore(t, complete);
            ++n;
        }
    }
    return n;
}

// Nested tweens are not visited themselves: releasing a sequence releases its children.
int TweenManager::KillAll(bool complete) {
    int n = 0;
    for (size_t i = 0, end = active_.size(); i < end; ++i) {
        TweenCore& t = Slot(active_[i]);
        if (!t.dead && !t.parent) {
            KillCore(t, complete);
            ++n;
        }
    }
    return n;
}

// Finds tweens that are paused or still waiting out their delay as well as moving ones. Nested
// tweens do not count.
bool TweenManager::IsTweening(std::string_view id) const {
    for (uint32_t i : active_)
        if (const TweenCore& t = Slot(i); !t.dead && !t.parent && t.HasId(id)) return true;
    return false;
}

bool TweenManager::IsTweening(int id) const {
    for (uint32_t i : active_)
        if (const TweenCore& t = Slot(i); !t.dead && !t.parent && t.HasId(id)) return true;
    return false;
}

// Counted from the list on each call, because active_ may still hold dead and newly nested entries
// until the next Compact. Tweens in the lane are included, as they keep their place in active_.
int TweenManager::activeCount() const {
    int n = 0;
    for (uint32_t i : active_)
        if (!Slot(i).dead && !Slot(i).parent) ++n;
    return n;
}

}  // namespace engine
