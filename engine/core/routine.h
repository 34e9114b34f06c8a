// Routine: a component operation that runs over several frames as a C++20 coroutine.
//
//   Routine Foo::blink() { for (;;) { show(); co_await seconds(0.5f); hide(); co_await next_frame(); } }
//
// A started routine runs at once up to its first wait. Waits count game time (they stand still
// while the time scale is 0). A routine stops when its object becomes inactive, when its
// component's routines are stopped, or when the component is destroyed.
#pragma once

#include <exception>
#include <utility>

#include "engine/core/coroutine.h"

namespace td {

enum class WaitKind : unsigned char { None, NextFrame, GameSeconds, RealSeconds };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0.0f;

        Routine get_return_object() { return Routine(coroutine_handle<promise_type>::from_promise(*this)); }
        suspend_always initial_suspend() noexcept { return {}; }
        suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the runner, which then owns its frame.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Resume in the next frame's routine step.
inline WaitAwaiter next_frame() {
    return {WaitKind::NextFrame, 0.0f};
}
// Resume once this many seconds of game time have passed.
inline WaitAwaiter seconds(float s) {
    return {WaitKind::GameSeconds, s};
}
// Resume once this many seconds of unscaled time have passed (runs through a pause).
inline WaitAwaiter real_seconds(float s) {
    return {WaitKind::RealSeconds, s};
}

}  // namespace td
