/*
 * Declares the scheduler behind Subscription handles: Subscribe hands out a handle, the subsystem
 * hooks tick or end the records, and the handle reaches its record again by index and generation.
 * A slot is listed in live_ while in use, joins pendingFree_ when killed, and moves to free_ once
 * Compact has cleared it.
 */
#pragma once
// Runs the timer streams of one runtime in the tweens-and-timers phase. Subscription records are
// pooled; a frame's pass allocates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/timers/Timers.h"

namespace engine {

class TimerSystem final : public Subsystem {
public:
    explicit TimerSystem(World& world);
    ~TimerSystem() override;

    static TimerSystem& Current();
    // Returns null once the system with that serial has been destroyed.
    static TimerSystem* FromSerial(uint32_t serial);

    // After the tweens (same phase).
    int Order() const override { return 110; }
    void OnAfterUpdate() override;
    void OnObjectDestroyed(SceneObject& o) override;
    void OnBehaviourDisabled(Behaviour& b) override;

    Subscription Subscribe(TimerStream::Kind kind, float seconds, TimerClock clock,
                           std::function<void(int64_t)> onTick, std::function<void()> onCompleted);
    int liveCount() const;
    int pooledCount() const { return static_cast<int>(entries_.size()); }

    // ---- for Subscription --------------------------------------------------------------------
    void Dispose(uint32_t index, uint32_t generation);
    bool IsLive(uint32_t index, uint32_t generation) const;
    void TieTo(uint32_t index, uint32_t generation, SceneObject& o);
    void TieTo(uint32_t index, uint32_t generation, Behaviour& b);

private:
    struct Entry {
        uint32_t generation = 1;
        bool inUse = false;
        // Ended but not yet recycled; the callbacks and ties stay in place until Compact.
        bool dead = false;
        bool unscaled = false;
        // The flag tells a tie whose target has gone from no tie at all, since the Ref is null in
        // both cases.
        bool tiedObject = false;
        bool tiedBehaviour = false;
        TimerStream::Kind kind = TimerStream::Kind::Once;
        double due = 0;
        double period = 0;
        int64_t frame = 0;  // subscribed in this frame
        int64_t ticks = 0;
        std::function<void(int64_t)> onTick;
        std::function<void()> onCompleted;
        Ref<SceneObject> object;
        Ref<Behaviour> behaviour;
        // Only compared by address in OnBehaviourDisabled, not dereferenced.
        const Behaviour* behaviourRaw = nullptr;
    };
    Entry* Find(uint32_t index, uint32_t generation) const;
    void Kill(Entry& e, uint32_t index);
    bool Tick(Entry& e, uint32_t index);
    void Compact();

    World& world_;
    uint32_t serial_;
    TimerSystem* nextLive_ = nullptr;
    // Held by pointer so that an Entry reference stays valid when a callback subscribes and the
    // vector grows.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<uint32_t> free_, pendingFree_, live_;
    int tiedObjects_ = 0, tiedBehaviours_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
