#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Intro() {
//       co_await waitSeconds(0.2f);
//       ...
//       co_await nextFrame();
//   }
//   startSequence(Intro());
//
// Starting a sequence runs it at once up to its first wait. Waits are checked once per
// frame, after the frame hooks; a wait set in frame N is first checked in frame N + 1.
// A sequence ends when its body returns, when it throws (logged like any failed hook),
// or when its component is destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace lap {

class Engine;

struct SequenceWait {
    enum class Kind { None, NextFrame, ScaledUntil, RealUntil, Condition };
    Kind kind = Kind::None;
    int64_t untilMicros = 0;
    std::function<bool()> condition;
    int64_t setInFrame = 0;
};

class Sequence {
public:
    struct promise_type {
        Engine* engine = nullptr;
        SequenceWait wait;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Awaitables. Each records its wait in the promise; the engine decides when to resume.
struct WaitAwaitable {
    SequenceWait::Kind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Wait this many seconds of scaled game time (stands still at time scale 0).
inline WaitAwaitable waitSeconds(double s) {
    return {SequenceWait::Kind::ScaledUntil, s, {}};
}
// Wait this many seconds of real time, whatever the time scale.
inline WaitAwaitable waitRealSeconds(double s) {
    return {SequenceWait::Kind::RealUntil, s, {}};
}
// Resume in the next frame.
inline WaitAwaitable nextFrame() {
    return {SequenceWait::Kind::NextFrame, 0, {}};
}
// Resume in the first later frame in which `condition` holds. Name the lambda before the
// co_await and capture only plain pointers or values in it: g++ 12 destroys a lambda
// temporary written inside a co_await expression twice.
inline WaitAwaitable waitUntil(std::function<bool()> condition) {
    return {SequenceWait::Kind::Condition, 0, std::move(condition)};
}

}  // namespace lap
