/*
 * Runs coroutines as timed routines that belong to components. Awaiting a wait records its kind
 * and deadline in the RoutineState, and the two per-frame passes resume the state's leaf, the
 * innermost coroutine, once IsDue agrees. Awaiting another Routine makes the child the leaf, and
 * its end hands control back to the parent within the same step. Finish marks a routine as ended,
 * but a running one is destroyed only after it suspends, so code inside a routine may stop that
 * routine.
 */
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
    // A nested routine has ended: its parent becomes the leaf again and, being returned, is
    // resumed at once, without waiting for a frame. After a stop or an exception the parent stays
    // suspended instead.
    if (promise.continuation && state != nullptr && !state->stopped) {
        state->leaf = promise.continuation;
        return promise.continuation;
    }
    // Only the outermost routine, which has no continuation, finishes the run by ending. The no-op
    // handle below gives control back to Resume.
    if (state != nullptr && !promise.continuation) {
        state->finished = true;
    }
    return std::noop_coroutine();
}

// An exception ends the whole routine, not just the frame that threw: stopped keeps FinalAwaiter
// from going on to an awaiting parent, which therefore can't catch it, and failed makes Resume
// disable the owner.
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
    // The child works on the parent's state, so its waits count for the one routine the scheduler
    // knows; returning its handle starts it at once.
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
    // Frames are destroyed one at a time; a frame's locals may stop or start routines meanwhile.
    while (!m_states.Empty()) {
        m_states.ForEach([](const std::unique_ptr<RoutineState>& state) {
            // Set before the frame is destroyed, so that Stop or StopAllOf called from its locals
            // passes over this entry.
            state->finished = true;
            if (state->root && !state->running) {
                auto root = state->root;
                state->root = {};
                root.destroy();
            }
        });
        m_states.Clear();
    }
}

// Returns 0 when nothing starts; the routine parameter then destroys its frame on return.
RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) {
        return 0;
    }
    if (!owner.IsAlive() || !owner.Object().ActiveInHierarchy()) {
        Log::Warning("Routine couldn't be started because the object '" + owner.Name() +
                     "' is inactive");
        return 0;
    }
    auto owned = std::make_unique<RoutineState>();
    RoutineState& state = *owned;
    state.scheduler = this;
    state.owner = Handle<Component>(&owner);
    // StopAllOf compares this address without following it, while owner is the handle asked
    // whether the component still exists.
    state.ownerKey = &owner;
    state.root = routine.Release();
    state.root.promise().state = &state;
    state.leaf = state.root;
    // Listed and given its id before the first run, because Finish removes the entry by id and may
    // be reached inside Resume.
    const RoutineId id = m_states.Add(std::move(owned));
    state.id = id;
    Resume(state);  // Runs at once up to the first wait; may finish and free the state.
    return id;
}

void RoutineScheduler::RecordWait(RoutineState& state, Routine::WaitKind kind, double seconds,
                                  std::function<bool()> condition) {
    state.wait = kind;
    state.waitFrame = m_clock.frame;
    state.condition = std::move(condition);
    // Seconds become a deadline from the clock's present time: 2 seconds awaited at 10.5 are due
    // at 12.5, so of frames at 12.4 and 12.6 the second resumes the routine.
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
    // While this is set, Finish only marks the state, since a coroutine can be destroyed only when
    // suspended. A routine that stops itself runs on to its next suspension and is cleaned up
    // below.
    state.running = true;
    state.leaf.resume();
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

// The last use of state: once its frames are destroyed its entry goes, and outside a walk of the
// list that frees it.
void RoutineScheduler::Finish(RoutineState& state) {
    state.finished = true;
    if (state.running) {
        return;  // Destroyed once the running coroutine suspends.
    }
    if (state.root) {
        // The handles are emptied before destroy, so a call that comes back here from a local's
        // destructor finds nothing to destroy twice.
        auto root = state.root;
        state.root = {};
        state.leaf = {};
        root.destroy();  // Locals of the frames may start or stop other routines.
    }
    m_states.Remove(state.id);
}

void RoutineScheduler::Stop(RoutineId id) {
    const std::unique_ptr<RoutineState>* found = m_states.Find(id);
    if (found != nullptr && !(*found)->finished) {
        RoutineState& state = **found;
        state.stopped = true;
        Finish(state);
    }
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    m_states.ForEach([this, owner](const std::unique_ptr<RoutineState>& state) {
        if (state->ownerKey == owner && !state->finished) {
            state->stopped = true;
            Finish(*state);
        }
    });
}

bool RoutineScheduler::IsDue(const RoutineState& state, bool endOfFrame) const {
    using Kind = Routine::WaitKind;
    if (endOfFrame) {
        // Frame numbers aren't compared here, so a wait recorded earlier in this same frame is
        // already due.
        return state.wait == Kind::EndOfFrame;
    }
    // A wait recorded in frame 7 is first looked at in frame 8, so even zero seconds or a
    // condition that already holds takes one frame.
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
            // An empty condition counts as met, here and for While, so it can't hold the routine
            // forever.
            return !state.condition || state.condition();
        case Kind::While:
            return !state.condition || !state.condition();
        case Kind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::RunFrameRoutines() {
    m_states.ForEach([this](const std::unique_ptr<RoutineState>& entry) {
        RoutineState& state = *entry;
        if (state.finished) {
            return;
        }
        // Tested before IsDue, so no condition is called for an owner that is gone. An inactive
        // object ends the routine for good: activating it again doesn't bring the routine back.
        Component* owner = state.owner.Get();
        if (owner == nullptr || !owner->Object().ActiveInHierarchy()) {
            state.stopped = true;
            Finish(state);
            return;
        }
        if (IsDue(state, false)) {
            Resume(state);
        }
    });
}

void RoutineScheduler::RunEndOfFrameRoutines() {
    m_states.ForEach([this](const std::unique_ptr<RoutineState>& entry) {
        RoutineState& state = *entry;
        if (state.finished || !IsDue(state, true)) {
            return;
        }
        Component* owner = state.owner.Get();
        if (owner == nullptr || !owner->Object().ActiveInHierarchy()) {
            state.stopped = true;
            Finish(state);
            return;
        }
        state.wait = Routine::WaitKind::NextFrame;  // Awaiting again waits for a later end.
        Resume(state);
    });
}

std::size_t RoutineScheduler::ActiveCount() const {
    // Ended entries can still be listed, as when a running routine has stopped itself, so the flag
    // decides rather than the list's size.
    return m_states.CountIf(
        [](const std::unique_ptr<RoutineState>& state) { return !state->finished; });
}

}  // namespace engine
