/*
 * Keeps timer subscriptions as pooled records and ticks those that are due, once per pass.
 * Subscribe fills a record and returns a handle made of system serial, slot index and generation;
 * calls through the handle look up the system by serial and check the slot's generation, so a
 * stale handle finds nothing. Ending a subscription only marks its record dead. OnAfterUpdate
 * skips dead records and leaves Compact to recycle them after the loop, so callbacks may subscribe
 * or dispose while the pass runs.
 */
#include "engine/core/Guard.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/timers/TimerSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
namespace {
uint32_t g_nextSerial = 1;
TimerSystem* g_live = nullptr;
// Clock values are sums of frame deltas; this absorbs their rounding at the due point.
constexpr double kSlack = 1e-9;

// Trims the six decimals of to_string for error messages: 1.500000 becomes 1.5, and 2.000000 loses
// its zeros and then its point to give 2.
std::string Num(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

// ---- facade -------------------------------------------------------------------------------------

TimerStream Timers::Timer(float seconds, TimerClock clock) {
    // NaN fails the comparison and infinity fails isfinite. Zero passes: it is due at once, but
    // the frame check in OnAfterUpdate holds it until a later frame.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
        throw std::invalid_argument("Timers::Timer: seconds must be a finite number >= 0, got " +
                                    Num(seconds));
    return TimerStream(TimerStream::Kind::Once, seconds, clock);
}

TimerStream Timers::Interval(float period, TimerClock clock) {
    // Zero must be refused, since the catch-up loop in OnAfterUpdate adds the period to the due
    // time until it passes the clock and would never finish.
    if (!(period > 0.0f) || !std::isfinite(period))
        throw std::invalid_argument(
            "Timers::Interval: period must be a finite number of seconds above 0, got " + Num(period));
    return TimerStream(TimerStream::Kind::Interval, period, clock);
}

TimerStream Timers::EveryUpdate() {
    return TimerStream(TimerStream::Kind::EveryFrame, 0.0f, TimerClock::Unscaled);
}

Subscription TimerStream::SubscribeImpl(std::function<void(int64_t)> onTick,
                                        std::function<void()> onCompleted) const {
    // The stream is only a description, so subscribing twice to one stream makes two independent
    // records.
    return TimerSystem::Current().Subscribe(kind_, seconds_, clock_, std::move(onTick),
                                            std::move(onCompleted));
}

// ---- subscriptions ------------------------------------------------------------------------------

void Subscription::Dispose() {
    if (TimerSystem* s = generation_ ? TimerSystem::FromSerial(owner_) : nullptr)
        s->Dispose(index_, generation_);
}

bool Subscription::IsDisposed() const {
    TimerSystem* s = generation_ ? TimerSystem::FromSerial(owner_) : nullptr;
    return !s || !s->IsLive(index_, generation_);
}

Subscription& Subscription::AddTo(SceneObject& object) {
    if (TimerSystem* s = generation_ ? TimerSystem::FromSerial(owner_) : nullptr)
        s->TieTo(index_, generation_, object);
    return *this;
}

Subscription& Subscription::AddTo(Behaviour& behaviour) {
    if (TimerSystem* s = generation_ ? TimerSystem::FromSerial(owner_) : nullptr)
        s->TieTo(index_, generation_, behaviour);
    return *this;
}

// ---- system -------------------------------------------------------------------------------------

TimerSystem::TimerSystem(World& world) : world_(world), serial_(g_nextSerial++) {
    nextLive_ = g_live;
    g_live = this;
}

TimerSystem::~TimerSystem() {
    for (TimerSystem** p = &g_live; *p; p = &(*p)->nextLive_)
        if (*p == this) {
            *p = nextLive_;
            break;
        }
}

TimerSystem& TimerSystem::Current() {
    return GetSystem<TimerSystem>(CurrentWorld());
}

TimerSystem* TimerSystem::FromSerial(uint32_t serial) {
    for (TimerSystem* s = g_live; s; s = s->nextLive_)
        if (s->serial_ == serial) return s;
    return nullptr;
}

Subscription TimerSystem::Subscribe(TimerStream::Kind kind, float seconds, TimerClock clock,
                                    std::function<void(int64_t)> onTick, std::function<void()> onCompleted) {
    uint32_t index;
    // A reused slot keeps the generation Compact gave it, which differs from the one in handles to
    // its previous use.
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.push_back(std::make_unique<Entry>());
    }
    Entry& e = *entries_[index];
    const TimeState& t = TimeOf(world_);
    e.inUse = true;
    e.dead = false;
    e.unscaled = clock == TimerClock::Unscaled;
    e.tiedObject = e.tiedBehaviour = false;
    e.kind = kind;
    e.period = seconds;
    e.due = (e.unscaled ? t.unscaledTime : t.time) + seconds;
    e.frame = t.frameCount;
    e.ticks = 0;
    e.onTick = std::move(onTick);
    e.onCompleted = std::move(onCompleted);
    live_.push_back(index);
    return Subscription(serial_, index, e.generation);
}

TimerSystem::Entry* TimerSystem::Find(uint32_t index, uint32_t generation) const {
    if (index >= entries_.size()) return nullptr;
    Entry* e = entries_[index].get();
    // A dead record is not found even before Compact raises its generation, so a handle reads as
    // disposed straight after Dispose.
    return e->inUse && !e->dead && e->generation == generation ? e : nullptr;
}

bool TimerSystem::IsLive(uint32_t index, uint32_t generation) const {
    Entry* e = Find(index, generation);
    if (!e) return false;
    // A tie that has already gone counts as disposed even before the next pass sees it.
    if (e->tiedObject && !e->object) return false;
    if (e->tiedBehaviour && !e->behaviour) return false;
    return true;
}

void TimerSystem::Dispose(uint32_t index, uint32_t generation) {
    if (Entry* e = Find(index, generation)) Kill(*e, index);
}

void TimerSystem::Kill(Entry& e, uint32_t index) {
    // A second kill must not queue the index again, or Compact would put the slot on the free list
    // twice and two subscriptions would share it.
    if (e.dead) return;
    e.dead = true;
    pendingFree_.push_back(index);
    dirty_ = true;
}

void TimerSystem::TieTo(uint32_t index, uint32_t generation, SceneObject& o) {
    Entry* e = Find(index, generation);
    if (!e) return;
    if (o.destroyRequested()) return Kill(*e, index);
    // Counts records, not calls: tying again replaces the target without raising the count,
    // because Compact takes off one per tied record.
    if (!e->tiedObject) ++tiedObjects_;
    e->tiedObject = true;
    e->object = &o;
}

void TimerSystem::TieTo(uint32_t index, uint32_t generation, Behaviour& b) {
    Entry* e = Find(index, generation);
    if (!e) return;
    if (!b.isActiveAndEnabled()) return Kill(*e, index);
    if (!e->tiedBehaviour) ++tiedBehaviours_;
    e->tiedBehaviour = true;
    e->behaviour = &b;
    e->behaviourRaw = &b;
}

void TimerSystem::OnObjectDestroyed(SceneObject& o) {
    // Spares the scan when no record has an object tie. The count falls only in Compact, so it can
    // still include dead records but not miss a live one.
    if (tiedObjects_ == 0) return;
    for (uint32_t i : live_) {
        Entry& e = *entries_[i];
        if (!e.dead && e.tiedObject && e.object.get() == &o) Kill(e, i);
    }
}

void TimerSystem::OnBehaviourDisabled(Behaviour& b) {
    if (tiedBehaviours_ == 0) return;
    for (uint32_t i : live_) {
        Entry& e = *entries_[i];
        // Compares the stored address, so the match does not depend on the Ref still resolving.
        if (!e.dead && e.tiedBehaviour && e.behaviourRaw == &b) Kill(e, i);
    }
}

// Runs one tick; false when it threw (logged, subscription disposed).
bool TimerSystem::Tick(Entry& e, uint32_t index) {
    try {
        // The callable may dispose its own subscription: Kill leaves it in place, so it is not
        // destroyed while running.
        if (e.onTick) e.onTick(e.ticks);
        ++e.ticks;
        return true;
    } catch (const std::exception& ex) {
        ReportFailure(e.tiedObject ? static_cast<const Object*>(e.object.get())
                                          : static_cast<const Object*>(e.behaviour.get()),
                             "timer tick", ex.what());
    } catch (...) {
        ReportFailure(e.tiedObject ? static_cast<const Object*>(e.object.get())
                                          : static_cast<const Object*>(e.behaviour.get()),
                             "timer tick", "unknown exception");
    }
    Kill(e, index);
    return false;
}

void TimerSystem::OnAfterUpdate() {
    const TimeState& t = TimeOf(world_);
    size_t n = live_.size();  // subscriptions made during the pass start next frame
    // Walks by index because a callback that subscribes can grow live_ and invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        uint32_t index = live_[i];
        Entry& e = *entries_[index];
        if (e.dead) continue;
        if ((e.tiedObject && !e.object) ||
            (e.tiedBehaviour && (!e.behaviour || !e.behaviour->isActiveAndEnabled()))) {
            Kill(e, index);
            continue;
        }
        if (t.frameCount <= e.frame) continue;
        double now = e.unscaled ? t.unscaledTime : t.time;
        switch (e.kind) {
            case TimerStream::Kind::EveryFrame:
                Tick(e, index);
                break;
            case TimerStream::Kind::Once:
                // The slack lets a clock at 0.9999999999 count as 1.0. A tick that throws or
                // disposes its own handle leaves the record dead, so onCompleted does not run.
                if (now >= e.due - kSlack && Tick(e, index) && !e.dead) {
                    // Killed first, so the handle already reads as disposed inside onCompleted.
                    Kill(e, index);
                    if (e.onCompleted) {
                        try {
                            e.onCompleted();
                        } catch (const std::exception& ex) {
                            ReportFailure(e.object.get(), "timer completed", ex.what());
                        }
                    }
                }
                break;
            case TimerStream::Kind::Interval:
                while (!e.dead && now >= e.due - kSlack) {
                    // With a period of 0.1 and due at 0.1, a clock at 0.35 gives three ticks and
                    // leaves due at 0.4. Stepping from the old due time rather than from now keeps
                    // late frames from adding drift.
                    e.due += e.period;
                    if (!Tick(e, index)) break;
                }
                break;
        }
    }
    if (dirty_) Compact();
}

void TimerSystem::Compact() {
    // Freed slots must leave live_, since Subscribe adds the index again on reuse and a leftover
    // copy would tick the record twice in a pass.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [&](uint32_t i) { return entries_[i]->dead; }),
                live_.end());
    for (uint32_t i : pendingFree_) {
        Entry& e = *entries_[i];
        if (e.tiedObject) --tiedObjects_;
        if (e.tiedBehaviour) --tiedBehaviours_;
        e.tiedObject = e.tiedBehaviour = false;
        // Releases whatever the callables captured; a disposed subscription holds on to it until
        // this sweep.
        e.onTick = nullptr;
        e.onCompleted = nullptr;
        e.object = nullptr;
        e.behaviour = nullptr;
        e.behaviourRaw = nullptr;
        e.inUse = false;
        // Raising the generation cuts off old handles. On wrap it skips 0, which marks an empty
        // handle.
        if (++e.generation == 0) e.generation = 1;
        free_.push_back(i);
    }
    pendingFree_.clear();
    dirty_ = false;
}

int TimerSystem::liveCount() const {
    // Dead records stay in live_ until the next Compact, so its size alone could be too high.
    int n = 0;
    for (uint32_t i : live_)
        if (!entries_[i]->dead) ++n;
    return n;
}

}  // namespace engine
