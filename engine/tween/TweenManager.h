#pragma once
// Runs every tween of one runtime, once per frame after routines (tweens and timer streams
// phase). Tween records are pooled: making and ending tweens reuses them, and a frame's update
// allocates nothing. Game code goes through the engine::Tween facade.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

namespace detail {
struct TweenCore;
struct SeqChild;
enum class TweenKind : uint8_t;
}  // namespace detail

class TweenManager final : public Subsystem {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;

    // The current runtime's manager (made on first use).
    static TweenManager& Current();
    // The live manager a handle belongs to, or nullptr when that runtime is gone.
    static TweenManager* FromSerial(uint32_t serial);

    int Order() const override { return 100; }
    void OnAfterUpdate() override;

    // Advances every top-level tween by the given clocks' deltas (OnAfterUpdate passes the frame's).
    void Update(float deltaTime, float unscaledDeltaTime);

    // Every top-level tween with this id; returns how many were killed.
    int Kill(std::string_view id, bool complete = false);
    int Kill(int id, bool complete = false);
    // Every top-level tween whose target is `target`.
    int KillTarget(const Object* target, bool complete = false);
    int KillAll(bool complete = false);
    // An active top-level tween has this id.
    bool IsTweening(std::string_view id) const;
    bool IsTweening(int id) const;

    int activeCount() const;  // top-level tweens alive
    int pooledCount() const { return static_cast<int>(slots_.size()); }

    // ---- for the facade and handles ----------------------------------------------------------
    detail::TweenCore& Create(detail::TweenKind kind, float duration, const char* caller, TweenHandle& out);
    // The live record behind a handle, taken out of the float lane first: the caller may change it.
    detail::TweenCore* Resolve(uint32_t index, uint32_t generation);
    // The same for reading only; the lane keeps it.
    const detail::TweenCore* Peek(uint32_t index, uint32_t generation) const;
    // Seconds on the tween's clock (the lane holds it while the tween runs there).
    double PositionOf(const detail::TweenCore& t) const;
    uint32_t serial() const { return serial_; }
    // Reads the start values; false when a getter failed (already logged).
    bool Begin(detail::TweenCore& t);
    // Sets the values for a time after the delay (clamped to the tween's length).
    bool Apply(detail::TweenCore& t, double localTime, bool silent);
    void MakeFrom(detail::TweenCore& t);
    void KillCore(detail::TweenCore& t, bool complete);
    void CompleteCore(detail::TweenCore& t);
    void Nest(detail::TweenCore& seq, const TweenHandle& child, double at, const char* caller);
    void NestCallback(detail::TweenCore& seq, double at, std::function<void()> fn);

private:
    void AdvanceTop(detail::TweenCore& t, float dt);
    void Finish(detail::TweenCore& t);
    bool Evaluate(detail::TweenCore& t, int cycle, float linear, bool reversed, bool silent);
    void DriveSequence(detail::TweenCore& s, int cycle, double time, bool silent);
    void RewindChildren(detail::TweenCore& s, bool silent);
    void DriveChild(detail::TweenCore& s, detail::SeqChild& c, double time, bool silent);
    bool Read(detail::TweenCore& t, float* out);
    bool Write(detail::TweenCore& t, const float* v);
    bool ReadRotation(detail::TweenCore& t, Quaternion& out);
    bool WriteRotation(detail::TweenCore& t, const Quaternion& q);
    void Release(detail::TweenCore& t, bool fireKill);
    void RunCallback(detail::TweenCore& t, const std::function<void()>& fn, const char* which);
    void Fail(detail::TweenCore& t, const char* which, const char* what);
    bool ApplyEnd(detail::TweenCore& t, bool silent);
    detail::TweenCore& Slot(uint32_t index) const { return *slots_[index]; }
    void Compact();

    // ---- the float lane ------------------------------------------------------------------------
    // Running top-level float tweens with a plain setter (the common fade, counter and offset)
    // live here as well, in parallel arrays: the frame's values for all of them are computed in
    // one tight loop, then each setter runs at its tween's turn in creation order, as any other
    // tween's would. A tween leaves the lane whenever anything may change it (every handle call
    // that sets something, kill, complete) and comes back once it runs on its own again.
    static constexpr uint32_t kNoLane = 0xFFFFFFFFu;
    struct FloatLane {
        std::vector<uint32_t> slot;
        std::vector<double> position, delay, duration, total;  // seconds
        std::vector<int32_t> loops;
        std::vector<uint8_t> loopType, ease, unscaled, targeted;
        std::vector<float> overshoot, start, end;
        std::vector<const std::function<void(float)>*> setter;
        // This frame's results.
        std::vector<double> nextPosition;
        std::vector<float> progress, increment, value;  // progress: the ease's input
        std::vector<uint8_t> done;
        // The lane is kept sorted by ease (again after it changes), so that each ease's formula
        // runs in a loop of its own over a contiguous run.
        uint32_t easeStart[34] = {};
        bool regroup = false;
        size_t size() const { return slot.size(); }
    };
    // Room made up front, so that the lane filling up in play takes nothing from the heap; a
    // large level runs a couple of hundred float tweens at once.
    static constexpr size_t kLaneReserve = 512;
    void ReserveLane(size_t n);
    bool LaneEligible(const detail::TweenCore& t) const;
    void JoinLane(detail::TweenCore& t);
    void LeaveLane(detail::TweenCore& t);
    void ComputeLane(float dt, float udt);
    void RegroupLane();
    // One lane tween's turn in the frame; false when it left the lane for the usual path.
    void CommitLane(uint32_t index, uint32_t k);

    FloatLane lane_;
    std::vector<uint32_t> laneOf_;  // per slot: its index in the lane, or kNoLane
    std::vector<uint32_t> laneScratch_, laneScratchU32_;
    std::vector<double> laneScratchF64_;
    std::vector<int32_t> laneScratchI32_;
    std::vector<uint8_t> laneScratchU8_;
    std::vector<float> laneScratchF32_;
    std::vector<const std::function<void(float)>*> laneScratchPtr_;

    World& world_;
    uint32_t serial_;
    TweenManager* nextLive_ = nullptr;
    std::vector<std::unique_ptr<detail::TweenCore>> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingFree_;
    std::vector<uint32_t> active_;  // top-level tweens in creation order
    bool dirty_ = false;
};

}  // namespace engine
