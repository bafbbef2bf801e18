/*
 * Runs callbacks after a span of game time. The static Delayer calls go to the current world's
 * DelayRunner, which keeps the pending entries and tests them after each frame's update.
 * Cancelling only notes the id; Finish, reached once the time is up, decides whether the action
 * still runs.
 */
#include "framework/utility/Delayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/core/Guard.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"

namespace Tandrix::Utility {

namespace {

struct PendingDelay {
    int32_t delayId = 0;
    double end = 0;
    std::function<void()> action;
    engine::RefBase owner;
    // Tells a delay that never had an owner from one whose owner is gone, as the reference reads
    // null in both cases.
    bool owned = false;
    // Marks an entry whose contents have been moved out and which awaits removal.
    bool done = false;
};

// Polls the pending delays once per frame, after routines, on the runtime's game clock.
class DelayRunner final : public engine::Subsystem {
public:
    explicit DelayRunner(engine::World& world) : world_(world) {}

    int32_t Add(float duration, std::function<void()> action, const engine::Object* owner) {
        // Comparisons with NaN are false, so such a delay would never come due.
        if (std::isnan(duration)) throw std::invalid_argument("Delayer.Delay: the duration is not a number");
        int32_t id;
        // An id still in the cancelled list must not be reused, or the new delay would be dropped
        // by the old cancellation.
        do {
            id = engine::Random::Range(0, std::numeric_limits<int32_t>::max());
        } while (Contains(cancelled, id) || IsPending(id));
        PendingDelay d;
        d.delayId = id;
        // At time 12.0 a duration of 0.5 gives an end of 12.5; zero or a negative duration is due
        // at once.
        d.end = engine::TimeOf(world_).time + static_cast<double>(duration);
        d.action = std::move(action);
        if (owner) {
            d.owner.Set(owner);
            d.owned = true;
        }
        // The first check happens now, so a delay that is already due acts before the id returns.
        if (Due(d)) {
            Finish(d);
        } else {
            pending_.push_back(std::move(d));
        }
        return id;
    }

    void Cancel(int32_t id) {
        // Kept without duplicates because Finish erases a single entry. The delay itself stays
        // pending until its end time.
        if (!Contains(cancelled, id)) cancelled.push_back(id);
    }

    void OnAfterUpdate() override {
        if (pending_.empty()) return;
        // Delays added by an action are appended and first checked next frame.
        const size_t n = pending_.size();
        bool anyDone = false;
        // Goes in order of creation, not of end time: with ends 5.02 and 5.01, a frame at 5.03
        // runs the 5.02 delay first if it was added first.
        for (size_t i = 0; i < n; ++i) {
            if (pending_[i].done || !Due(pending_[i])) continue;
            // Moved out before it runs, because the action may add a delay and make the vector
            // reallocate.
            PendingDelay d = std::move(pending_[i]);
            pending_[i].done = true;
            anyDone = true;
            Finish(d);
        }
        // Removal waits until the loop is over so that the indices stay valid.
        if (anyDone)
            pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                          [](const PendingDelay& d) { return d.done; }),
                           pending_.end());
    }

    int pendingCount() const {
        int c = 0;
        for (const PendingDelay& d : pending_)
            if (!d.done) ++c;
        return c;
    }

    std::vector<int32_t> cancelled;

private:
    static bool Contains(const std::vector<int32_t>& v, int32_t id) {
        return std::find(v.begin(), v.end(), id) != v.end();
    }
    bool IsPending(int32_t id) const {
        for (const PendingDelay& d : pending_)
            if (!d.done && d.delayId == id) return true;
        return false;
    }
    // The small tolerance absorbs rounding in the clock: an end of 12.5 is already due at
    // 12.4999999995.
    bool Due(const PendingDelay& d) const { return engine::TimeOf(world_).time >= d.end - 1e-9; }

    // Cancellation is tested first and uses up the noted id, even if the owner is gone as well. An
    // action can therefore still cancel a later delay due in the same frame.
    void Finish(PendingDelay& d) {
        auto it = std::find(cancelled.begin(), cancelled.end(), d.delayId);
        if (it != cancelled.end()) {
            cancelled.erase(it);
            return;
        }
        if (d.owned && !d.owner.GetObject()) return;
        if (!d.action) return;
        const engine::Object* owner = d.owned ? d.owner.GetObject() : nullptr;
        engine::Guard(owner, "Delayer.Delay", d.action);
    }

    engine::World& world_;
    std::vector<PendingDelay> pending_;
};

DelayRunner& Runner() {
    return engine::GetSystem<DelayRunner>(engine::CurrentWorld());
}

}  // namespace

int32_t Delayer::Delay(float duration, std::function<void()> action) {
    return Runner().Add(duration, std::move(action), nullptr);
}

int32_t Delayer::Delay(float duration, std::function<void()> action, const engine::Object* owner) {
    return Runner().Add(duration, std::move(action), owner);
}

void Delayer::CancelDelay(int32_t delayId) {
    Runner().Cancel(delayId);
}

// Refers to the live list, which shrinks as cancelled delays reach their end.
const std::vector<int32_t>& Delayer::cancelledDelays() {
    return Runner().cancelled;
}

int Delayer::pendingCount() {
    return Runner().pendingCount();
}

}  // namespace Tandrix::Utility
