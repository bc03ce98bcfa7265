#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

Routine Routine::promise_type::get_return_object() {
    return Routine(CoroutineHandle::from_promise(*this));
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    CoroutineHandle handle) noexcept {
    promise_type& promise = handle.promise();
    RoutineState* state = promise.state;
    if (promise.continuation && state != nullptr && !state->stopped) {
        state->leaf = promise.continuation;
        return promise.continuation;
    }
    if (state != nullptr && !promise.continuation) {
        state->finished = true;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "an unknown exception";
    try {
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    Log::Exception("Exception in a timed routine: " + what + "; its component is disabled");
    if (state != nullptr) {
        state->stopped = true;
        state->failed = true;
    }
}

namespace {
Routine::promise_type::WaitAwaiter Record(Routine::promise_type& promise, Routine::WaitKind kind,
                                          double seconds, std::function<bool()> condition) {
    if (promise.state != nullptr && promise.state->scheduler != nullptr) {
        promise.state->scheduler->RecordWait(*promise.state, kind, seconds, std::move(condition));
    }
    return {promise};
}
}  // namespace

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return Record(*this, WaitKind::NextFrame, 0, {});
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds wait) {
    return Record(*this, WaitKind::Seconds, wait.seconds, {});
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds wait) {
    return Record(*this, WaitKind::RealSeconds, wait.seconds, {});
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitEndOfFrame) {
    return Record(*this, WaitKind::EndOfFrame, 0, {});
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitUntil wait) {
    return Record(*this, WaitKind::Until, 0, std::move(wait.condition));
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitWhile wait) {
    return Record(*this, WaitKind::While, 0, std::move(wait.condition));
}

std::coroutine_handle<> Routine::promise_type::NestedAwaiter::await_suspend(
    CoroutineHandle parent) noexcept {
    promise_type& childPromise = child.m_handle.promise();
    childPromise.state = parent.promise().state;
    childPromise.continuation = parent;
    if (childPromise.state != nullptr) {
        childPromise.state->leaf = child.m_handle;
    }
    return child.m_handle;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) {
            m_handle.destroy();
        }
        m_handle = other.m_handle;
        other.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) {
        m_handle.destroy();
    }
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    // Frames are destroyed one at a time; a frame's locals may stop other routines meanwhile.
    while (!m_states.empty()) {
        auto states = std::move(m_states);
        m_states.clear();
        for (auto& state : states) {
            state->finished = true;
            if (state->root && !state->running) {
                auto root = state->root;
                state->root = {};
                root.destroy();
            }
        }
    }
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) {
        return 0;
    }
    if (!owner.IsAlive() || !owner.Object().ActiveInHierarchy()) {
        Log::Warning("Routine couldn't be started because the object '" + owner.Name() +
                     "' is inactive");
        return 0;
    }
    auto state = std::make_unique<RoutineState>();
    state->scheduler = this;
    state->id = m_nextId++;
    state->owner = Handle<Component>(&owner);
    state->ownerKey = &owner;
    state->root = routine.Release();
    state->root.promise().state = state.get();
    state->leaf = state->root;
    RoutineState& ref = *state;
    m_states.push_back(std::move(state));
    const RoutineId id = ref.id;
    Resume(ref);  // Runs at once up to the first wait.
    return id;
}

void RoutineScheduler::RecordWait(RoutineState& state, Routine::WaitKind kind, double seconds,
                                  std::function<bool()> condition) {
    state.wait = kind;
    state.waitFrame = m_clock.frame;
    state.condition = std::move(condition);
    if (kind == Routine::WaitKind::Seconds) {
        state.waitUntil = m_clock.scaledTime + seconds;
    } else if (kind == Routine::WaitKind::RealSeconds) {
        state.waitUntil = m_clock.unscaledTime + seconds;
    }
}

void RoutineScheduler::Resume(RoutineState& state) {
    if (state.finished || state.stopped || !state.leaf) {
        Finish(state);
        return;
    }
    state.running = true;
    ++m_walkDepth;
    state.leaf.resume();
    --m_walkDepth;
    state.running = false;
    Handle<Component> failedOwner;
    if (state.failed) {
        state.failed = false;
        failedOwner = state.owner;
    }
    if (state.finished || state.stopped) {
        Finish(state);
    }
    // As for an exception escaping any of its hooks; after the state is done with.
    if (Component* owner = failedOwner.Get()) {
        owner->SetEnabled(false);
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    state.finished = true;
    if (state.running) {
        return;  // Destroyed once the running coroutine suspends.
    }
    if (state.root) {
        auto root = state.root;
        state.root = {};
        state.leaf = {};
        root.destroy();
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    // Ids are unique; stopping can destroy a frame whose locals start routines and so grow the
    // list, so nothing of it is used after the stop.
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        RoutineState& state = *m_states[i];
        if (state.id == id) {
            if (!state.finished) {
                state.stopped = true;
                Finish(state);
            }
            return;
        }
    }
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    // Index walk: stopping a routine can destroy frames whose locals start others.
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        RoutineState& state = *m_states[i];
        if (state.ownerKey == owner && !state.finished) {
            state.stopped = true;
            Finish(state);
        }
    }
}

bool RoutineScheduler::IsDue(const RoutineState& state, bool endOfFrame) const {
    using Kind = Routine::WaitKind;
    if (endOfFrame) {
        return state.wait == Kind::EndOfFrame;
    }
    if (state.wait == Kind::EndOfFrame || m_clock.frame <= state.waitFrame) {
        return false;
    }
    switch (state.wait) {
        case Kind::None:
        case Kind::NextFrame:
            return true;
        case Kind::Seconds:
            return m_clock.scaledTime >= state.waitUntil;
        case Kind::RealSeconds:
            return m_clock.unscaledTime >= state.waitUntil;
        case Kind::Until:
            return !state.condition || state.condition();
        case Kind::While:
            return !state.condition || !state.condition();
        case Kind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::RunFrameRoutines() {
    const std::size_t count = m_states.size();
    ++m_walkDepth;
    for (std::size_t i = 0; i < count && i < m_states.size(); ++i) {
        RoutineState& state = *m_states[i];
        if (state.finished) {
            continue;
        }
        Component* owner = state.owner.Get();
        if (owner == nullptr || !owner->Object().ActiveInHierarchy()) {
            state.stopped = true;
            Finish(state);
            continue;
        }
        if (IsDue(state, false)) {
            Resume(state);
        }
    }
    --m_walkDepth;
    Compact();
}

void RoutineScheduler::RunEndOfFrameRoutines() {
    const std::size_t count = m_states.size();
    ++m_walkDepth;
    for (std::size_t i = 0; i < count && i < m_states.size(); ++i) {
        RoutineState& state = *m_states[i];
        if (!state.finished && IsDue(state, true)) {
            Component* owner = state.owner.Get();
            if (owner == nullptr || !owner->Object().ActiveInHierarchy()) {
                state.stopped = true;
                Finish(state);
                continue;
            }
            state.wait = Routine::WaitKind::NextFrame;  // Awaiting again waits for a later end.
            Resume(state);
        }
    }
    --m_walkDepth;
    Compact();
}

void RoutineScheduler::Compact() {
    if (m_walkDepth != 0) {
        return;
    }
    std::erase_if(m_states, [](const auto& state) { return state->finished && !state->root; });
}

std::size_t RoutineScheduler::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_states.begin(), m_states.end(), [](const auto& state) { return !state->finished; }));
}

}  // namespace engine
