#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/ListenerList.h"

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

using RoutineId = ListenerId;

// What a suspended routine waits for.
struct NextFrame {};
struct WaitSeconds {
    float seconds;  // Scaled game time.
};
struct WaitRealSeconds {
    float seconds;  // Unscaled frame time: ignores the time scale, deterministic headless.
};
struct WaitEndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

// A timed routine: a C++20 coroutine that awaits the waits above or another Routine (which then
// runs to its end before the caller continues). Started with Component::StartRoutine.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, While };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(m_handle); }

private:
    friend class RoutineScheduler;
    explicit Routine(CoroutineHandle handle) : m_handle(handle) {}
    CoroutineHandle Release() {
        auto handle = m_handle;
        m_handle = {};
        return handle;
    }

    CoroutineHandle m_handle;
};

// The coroutine promise: records what the routine waits for, and chains nested routines.
struct Routine::promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoroutineHandle handle) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
        promise_type& promise;
        bool await_ready() noexcept { return false; }
        void await_suspend(CoroutineHandle) noexcept {}
        void await_resume() noexcept {}
    };
    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitSeconds wait);
    WaitAwaiter await_transform(WaitRealSeconds wait);
    WaitAwaiter await_transform(WaitEndOfFrame);
    WaitAwaiter await_transform(WaitUntil wait);
    WaitAwaiter await_transform(WaitWhile wait);

    struct NestedAwaiter {
        Routine child;
        bool await_ready() noexcept { return !child.m_handle || child.m_handle.done(); }
        std::coroutine_handle<> await_suspend(CoroutineHandle parent) noexcept;
        void await_resume() noexcept {}
    };
    NestedAwaiter await_transform(Routine child) { return NestedAwaiter{std::move(child)}; }
};

// The running state of one started routine.
struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    RoutineId id = 0;
    Handle<Component> owner;
    const Component* ownerKey = nullptr;
    Routine::CoroutineHandle root;
    std::coroutine_handle<> leaf;  // The innermost running coroutine of a nested chain.
    Routine::WaitKind wait = Routine::WaitKind::None;
    std::uint64_t waitFrame = 0;
    double waitUntil = 0;
    std::function<bool()> condition;
    bool finished = false;
    bool stopped = false;
    bool running = false;
    bool failed = false;  // An exception escaped it: its component is disabled.
};

// Owns and resumes every started routine. Driven by the runtime's frame loop.
class RoutineScheduler {
public:
    struct Clock {
        std::uint64_t frame = 0;
        double scaledTime = 0;
        double unscaledTime = 0;
    };

    explicit RoutineScheduler(const Clock& clock) : m_clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAllOf(const Component* owner);
    // Destroys every routine at once (runtime teardown).
    void Clear();

    // Resumes every routine whose wait (other than end of frame) is over.
    void RunFrameRoutines();
    // Resumes the routines that wait for the end of the frame.
    void RunEndOfFrameRoutines();

    std::size_t ActiveCount() const;

    // Used by the awaiters while a routine suspends.
    void RecordWait(RoutineState& state, Routine::WaitKind kind, double seconds,
                    std::function<bool()> condition);

private:
    bool IsDue(const RoutineState& state, bool endOfFrame) const;
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);

    const Clock& m_clock;
    // A routine's id is its entry's id; its entry goes once it is finished and its frames are
    // destroyed.
    ListenerList<std::unique_ptr<RoutineState>> m_states;
};

}  // namespace engine
