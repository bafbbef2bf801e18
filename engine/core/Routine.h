#pragma once
// Frame routines: C++20 coroutines started on a behaviour.
//
//     engine::Routine Blink() {
//         co_await engine::WaitForSeconds{0.5f};     // game time
//         co_await engine::NextFrame{};
//         co_await engine::WaitUntil{[this] { return ready; }};
//         co_await OtherRoutine();                    // runs nested, resumes when it ends
//     }
//     StartCoroutine(Blink());
//
// A routine runs at once up to its first wait. It stops when stopped, or when its behaviour's
// object is deactivated or destroyed.

#include "engine/core/detail/Coroutine.h"
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>
#include <memory>
#include <utility>

namespace engine {

// An operation that completes in a later frame (asynchronous scene loads and unloads).
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    // Called by the owner of the work.
    void SetProgress(float p) { progress_ = p; }
    void Complete(bool failed = false) {
        done_ = true;
        failed_ = failed;
        auto cbs = std::move(completed_);
        for (auto& cb : cbs) cb(*this);
    }
    void OnCompleted(std::function<void(AsyncOperation&)> cb) {
        if (done_)
            cb(*this);
        else
            completed_.push_back(std::move(cb));
    }

private:
    bool done_ = false, failed_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, While, Async, Nested };

struct WaitState {
    WaitKind kind = WaitKind::None;
    long long frame = 0;              // the frame the wait began in; a wait ends in a later frame
    double until = 0;                 // clock value that ends the wait
    std::function<bool()> predicate;  // Until / While
    std::shared_ptr<AsyncOperation> async;
};

namespace detail {
// Routine frames come back to a free list per size, because behaviours restart their routines all
// through play (a character's checks, a throw per castle visit) and each start was a heap block.
void* AllocateRoutineFrame(std::size_t bytes);
void FreeRoutineFrame(void* frame, std::size_t bytes) noexcept;
}  // namespace detail

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t bytes) { return detail::AllocateRoutineFrame(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            detail::FreeRoutineFrame(frame, bytes);
        }

        WaitState wait;
        std::coroutine_handle<promise_type> child;   // nested routine being awaited
        std::coroutine_handle<promise_type> parent;  // set on a nested routine
        std::exception_ptr error;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine inside a routine runs it nested.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle parent) {
        Handle child = Release();
        parent.promise().child = child;
        parent.promise().wait.kind = WaitKind::Nested;
        child.promise().parent = parent;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

namespace detail {
double GameClock();
double RealClock();
long long FrameCount();
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::NextFrame, detail::FrameCount(), 0, {}, nullptr}; }
    void await_resume() const noexcept {}
};

// Waits seconds of game (scaled) time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = {WaitKind::GameSeconds, detail::FrameCount(), detail::GameClock() + seconds, {}, nullptr};
    }
    void await_resume() const noexcept {}
};

// Waits seconds of real (unscaled) time.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = {WaitKind::RealSeconds, detail::FrameCount(), detail::RealClock() + seconds, {}, nullptr};
    }
    void await_resume() const noexcept {}
};

// Checked once per frame, after the per-frame callbacks.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) { h.promise().wait = {WaitKind::Until, detail::FrameCount(), 0, std::move(predicate), nullptr}; }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h) { h.promise().wait = {WaitKind::While, detail::FrameCount(), 0, std::move(predicate), nullptr}; }
    void await_resume() const noexcept {}
};

// Waits until an asynchronous operation is done.
struct WaitForAsync {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::Async, detail::FrameCount(), 0, {}, op}; }
    void await_resume() const noexcept {}
};
inline WaitForAsync operator co_await(std::shared_ptr<AsyncOperation> op) { return {std::move(op)}; }

// Identifies a started routine so that it can be stopped.
struct Coroutine {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Coroutine&) const = default;
};

}  // namespace engine
