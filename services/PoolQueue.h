#pragma once
// A first-in, first-out queue of idle copies on a ring buffer: taking and returning copies
// during play never allocates once the buffer has grown to the pool's size.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Tandrix::Managers {

class PoolQueue {
public:
    size_t Count() const { return count_; }
    bool empty() const { return count_ == 0; }

    void Enqueue(engine::SceneObject* o) {
        if (count_ == slots_.size()) Grow();
        slots_[(head_ + count_) % slots_.size()] = o;
        ++count_;
    }
    // The entry at the head (possibly a copy destroyed since it was queued); the queue must not
    // be empty.
    engine::Ref<engine::SceneObject> Dequeue() {
        engine::Ref<engine::SceneObject> r = slots_[head_];
        slots_[head_].Reset();
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return r;
    }
    // Entry i counted from the head (0 is the next one out).
    engine::SceneObject* At(size_t i) const { return slots_[(head_ + i) % slots_.size()].get(); }
    bool Contains(const engine::SceneObject* o) const {
        for (size_t i = 0; i < count_; ++i)
            if (At(i) == o) return true;
        return false;
    }

private:
    void Grow() {
        std::vector<engine::Ref<engine::SceneObject>> bigger(slots_.empty() ? 8 : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = slots_[(head_ + i) % slots_.size()];
        slots_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<engine::Ref<engine::SceneObject>> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace Tandrix::Managers
