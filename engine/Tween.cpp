/*
 * Moves values over time along easing curves and strings such tweens together into sequences. Once
 * a frame the manager's hook calls Advance, which passes each running tween its new time through
 * GoTo; that works out the loop and the time within it and calls Apply. A Sequence is itself a
 * tween whose Apply calls GoTo on its members, which it has taken over from the manager. Ending or
 * killing a tween only sets flags, and Advance frees the ones the manager owns after its walk, so
 * callbacks may kill or create tweens at any point.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kHalfPi = 1.5707963f;

// Four parabolas, each peaking at 1 where it meets the next, with low points of 0.75, 0.9375 and
// 0.984375 between them. At t = 1 the last gives 7.5625 * (0.125 / 2.75)^2 + 0.984375 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Builds the in-out form of an ease-in curve: the in curve over the first half, mirrored after.
template <class In>
float InOut(In in, float t) {
    // With InQuad, t = 0.75 gives 1 - in(0.5) * 0.5 = 1 - 0.125 = 0.875. Both halves meet at 0.5.
    return t < 0.5f ? in(t * 2.0f) * 0.5f : 1.0f - in((1.0f - t) * 2.0f) * 0.5f;
}

float InSine(float t) {
    return 1.0f - std::cos(t * kHalfPi);
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
// Dips below zero before rising: t = 0.5 gives about -0.088. It still ends at 1, because the
// bracket is exactly (kBack + 1) - kBack there.
float InBack(float t) {
    return t * t * ((kBack + 1.0f) * t - kBack);
}
float InBounce(float t) {
    return 1.0f - OutBounce(1.0f - t);
}
// The out form of an ease-in curve: the in curve played backwards.
template <class In>
float Out(In in, float t) {
    // With InQuad, t = 0.5 gives 1 - 0.25 = 0.75.
    return 1.0f - in(1.0f - t);
}

// The loop that local time falls in, kept inside int however long an endless tween runs.
int LoopIndex(float local, float duration) {
    const float loops = std::floor(local / duration);
    // The largest float below INT_MAX; beyond it the cast would be undefined.
    constexpr float kMaxLoop = 2147483520.0f;
    // The test also turns a NaN into loop 0, since NaN > 0 is false.
    return loops > 0.0f ? static_cast<int>(Mathf::Min(loops, kMaxLoop)) : 0;
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // Only the input is clamped; the Back curves still return values outside 0 to 1.
    t = Mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return Out(InSine, t);
        case Ease::InOutSine:
            return InOut(InSine, t);
        case Ease::InQuad:
            return InQuad(t);
        case Ease::OutQuad:
            return Out(InQuad, t);
        case Ease::InOutQuad:
            return InOut(InQuad, t);
        case Ease::InCubic:
            return InCubic(t);
        case Ease::OutCubic:
            return Out(InCubic, t);
        case Ease::InOutCubic:
            return InOut(InCubic, t);
        case Ease::InBack:
            return InBack(t);
        case Ease::OutBack:
            return Out(InBack, t);
        case Ease::InOutBack:
            return InOut(InBack, t);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(InBounce, t);
    }
    return t;
}

// ---- Tween ----

Tween& Tween::SetDelay(float seconds) {
    m_delay = seconds > 0.0f ? seconds : 0.0f;  // NaN counts as no delay.
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Zero loops would leave nothing to play and counts as one. A negative count means endless.
    m_loops = loops == 0 ? 1 : loops;
    m_loopType = type;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    m_ease = ease;
    return *this;
}

// Holds one callback; a second call replaces the first.
Tween& Tween::OnComplete(std::function<void()> callback) {
    m_onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(const Trackable& target) {
    m_link = target.Life();
    return *this;
}

// -1 stands for endless, so callers must handle a negative loop count before using the result as a
// time.
float Tween::TotalDuration() const {
    return m_loops < 0 ? -1.0f : m_delay + Duration() * static_cast<float>(m_loops);
}

// Returns true once the tween is over. With delay 0.5, duration 2 and 3 loops, time 3 gives local
// 2.5, loop 1 and t 0.5; under Yoyo that odd loop runs backwards and applies 1.5. Time 6.5 gives
// loop 3, which is past the last, so loop 2 is applied at its full 2 seconds and the tween ends.
bool Tween::GoTo(float time) {
    if (m_killed) {
        return true;
    }
    // Must come before Begin and Apply, which may reach into the linked object. The tween ends
    // here without its completion callback.
    if (!LinkAlive()) {
        m_killed = true;
        MarkDead();
        return true;
    }
    m_time = Mathf::Max(0.0f, time);
    if (m_time < m_delay) {
        if (m_begun) {
            Apply(0.0f, 0);  // A sequence rewound before this tween's start.
        }
        return false;
    }
    if (!m_begun) {
        // Begin runs once, after the delay, not when the tween is made. The flag is never cleared
        // here, so rewinding doesn't begin it again.
        m_begun = true;
        Begin();
    }
    const float duration = Duration();
    const float local = m_time - m_delay;
    int loop = 0;
    float t = duration;
    bool ended = false;
    // Without this case the loop index would be a division by zero. The tween jumps to its last
    // loop and ends at once, even when it is endless.
    if (duration <= 0.0f) {
        loop = Mathf::Max(0, m_loops - 1);
        ended = true;
    } else {
        loop = LoopIndex(local, duration);
        t = local - static_cast<float>(loop) * duration;
        // The final value is applied at exactly the full duration, however far the frame overshot
        // the end.
        if (m_loops >= 0 && loop >= m_loops) {
            loop = m_loops - 1;
            t = duration;
            ended = true;
        }
    }
    const bool backwards = m_loopType == LoopType::Yoyo && loop % 2 == 1;
    Apply(backwards ? duration - t : t, loop);
    // Apply may have run code that killed this tween or ended its link, so both are checked again
    // before completing.
    if (ended && !m_killed && LinkAlive()) {
        CallCompletion();
    }
    return ended || m_killed;
}

void Tween::CallCompletion() {
    if (m_completed) {
        return;
    }
    // Set before the callback runs, so that a Kill(true) or GoTo from inside it can't complete the
    // tween a second time.
    m_completed = true;
    MarkDead();
    if (m_onComplete && LinkAlive()) {
        // Moved into a local so that the function being run stays alive even if the callback sets
        // a new OnComplete on this tween.
        const std::function<void()> callback = std::move(m_onComplete);
        m_onComplete = nullptr;
        callback();
    }
}

// With complete set, the tween first jumps to its end and reports completion; otherwise it stops
// where it is. The object is not freed here, so the reference is still usable inside the current
// callback.
void Tween::Kill(bool complete) {
    if (m_killed) {
        return;
    }
    if (complete && !m_completed && LinkAlive()) {
        if (m_loops < 0) {
            // Endless: the end of the present loop counts as the end.
            const float duration = Duration();
            // With delay 1, duration 2 and time 6, the local time is 5 and the loop is 2, which
            // ends at time 7.
            const int loop =
                duration > 0.0f ? LoopIndex(Mathf::Max(0.0f, m_time - m_delay), duration) : 0;
            m_time = m_delay + duration * static_cast<float>(loop + 1) - 1e-6f;
            if (!m_begun) {
                m_begun = true;
                Begin();
            }
            const bool backwards = m_loopType == LoopType::Yoyo && loop % 2 == 1;
            // A backwards loop ends at its start value, hence 0 rather than the duration.
            Apply(backwards ? 0.0f : duration, loop);
            CallCompletion();
        } else {
            // Takes the normal path to the last moment, which begins the tween if needed, applies
            // the end value and completes it.
            GoTo(TotalDuration());
        }
    }
    m_killed = true;
    MarkDead();
}

// ---- Sequence ----

bool Sequence::Place(Tween& tween, float start) {
    if (&tween == this || tween.m_inSequence || tween.m_killed || tween.m_completed) {
        Log::Error("Tween can't join the sequence: it is the sequence, in a sequence or ended");
        return false;
    }
    std::unique_ptr<Tween> owned = m_manager.Extract(tween);
    if (!owned) {
        Log::Error("Tween can't join the sequence: it belongs to another runtime");
        return false;
    }
    tween.m_inSequence = true;
    // Must happen before TotalDuration is read below, which would return -1 for an endless tween.
    if (tween.m_loops < 0) {
        Log::Warning("An endless tween in a sequence runs one loop");
        tween.m_loops = 1;
    }
    m_lastStart = start;
    // The maximum keeps a shorter joined tween from pulling the end back. Appending 2 seconds and
    // joining 3 gives starts 0 and 0 and an end of 3, where the next append starts. The length is
    // read once, so delay and loops should be set before the tween is placed.
    m_end = Mathf::Max(m_end, start + tween.TotalDuration());
    m_entries.push_back({std::move(owned), start});
    return true;
}

Sequence& Sequence::Append(Tween& tween) {
    Place(tween, m_end);
    return *this;
}

// Starts together with the tween placed last. An interval appended in between moves m_end but not
// m_lastStart, so it has no effect here.
Sequence& Sequence::Join(Tween& tween) {
    Place(tween, m_lastStart);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    m_end += Mathf::Max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (callback) {
        m_callbacks.push_back({m_end, std::move(callback)});
    }
    return *this;
}

void Sequence::Apply(float t, int loop) {
    // By index: a completion inside may append to this very sequence.
    const std::size_t entries = m_entries.size();
    for (std::size_t i = 0; i < entries && i < m_entries.size(); ++i) {
        m_entries[i].tween->GoTo(t - m_entries[i].start);
    }
    // Callbacks run on forward passes, when the time line crosses them.
    const auto fire = [this](float from, float to) {
        const std::size_t count = m_callbacks.size();
        for (std::size_t i = 0; i < count && i < m_callbacks.size(); ++i) {
            if (m_callbacks[i].time > from && m_callbacks[i].time <= to) {
                // Copied, not moved: the callback may append another and reallocate the vector
                // while it runs, and a looping sequence needs it again.
                const std::function<void()> callback = m_callbacks[i].callback;
                callback();
                // The callback ended the sequence, so the remaining ones must not run.
                if (m_killed || !LinkAlive()) {
                    return false;
                }
            }
        }
        return true;
    };
    // The time line has left a loop, so callbacks between the last time seen and the end are run
    // first. With an end of 2 and a step from 1.8 to 0.1 of the next loop, a callback at 1.9 runs
    // here.
    if (loop != m_lastLoop) {
        if (!fire(m_lastTime, m_end)) {
            return;
        }
        // Below zero, because fire takes times strictly after its start; a callback at time 0
        // would otherwise be passed over in the new loop.
        m_lastTime = -1.0f;
        m_lastLoop = loop;
    }
    fire(m_lastTime, t);
    // Doesn't move back within a loop, so a time line set back and played again doesn't repeat its
    // callbacks.
    m_lastTime = Mathf::Max(m_lastTime, t);
}

// ---- TweenManager ----

TweenManager::~TweenManager() = default;

// Looks in the services first, then among the scene's objects, and creates a manager if neither
// has one. Attach is called only for a new manager, so an existing one doesn't get a second hook
// and advance twice a frame.
TweenManager& TweenManager::Of(Runtime& runtime) {
    if (TweenManager* manager = runtime.Services().Find<TweenManager>()) {
        return *manager;
    }
    TweenManager* manager = runtime.FindObjectOfType<TweenManager>(true);
    if (manager == nullptr) {
        SceneObject* object = runtime.CreateObject("TweenManager");
        object->SetSurvivesLoads(true);
        manager = object->AddComponent<TweenManager>();
        manager->Attach();
    }
    runtime.Services().Register(*manager);
    return *manager;
}

void TweenManager::Attach() {
    m_runtime = &GetRuntime();
    // The hook holds a handle instead of this, so a call after the manager is gone finds nothing
    // and does no work.
    Handle<TweenManager> self(this);
    m_hook = m_runtime->AddPhaseHook(FramePhase::Tweens, [self](float dt) {
        if (TweenManager* manager = self.Get()) {
            manager->Advance(dt);
        }
    });
}

void TweenManager::OnDestroy() {
    // Zero means no hook, so a second call has no effect.
    if (m_hook != 0 && m_runtime != nullptr) {
        m_runtime->RemovePhaseHook(m_hook);
        m_hook = 0;
    }
}

Sequence& TweenManager::NewSequence() {
    std::unique_ptr<Sequence> sequence(new Sequence(*this));
    // The reference stays valid when the pointer moves between lists, since the object itself
    // stays where it is.
    Sequence& raw = *sequence;
    m_added.push_back(std::move(sequence));
    return raw;
}

// Hands over ownership and returns null for a tween in neither list. The slot is emptied rather
// than erased, so a walk over the list that is under way keeps its indices.
std::unique_ptr<Tween> TweenManager::Extract(Tween& tween) {
    for (auto* list : {&m_added, &m_active}) {
        for (auto& slot : *list) {
            if (slot.get() == &tween) {
                return std::move(slot);  // The empty slot is dropped by the next advance.
            }
        }
    }
    return nullptr;
}

// Goes by index and only up to the starting count, because a visit can run a completion callback
// that adds tweens and reallocates m_added. Members of sequences are in neither list and are
// reached through their sequence.
template <class Visit>
void TweenManager::ForEach(Visit visit) {
    for (auto* list : {&m_active, &m_added}) {
        const std::size_t count = list->size();
        for (std::size_t i = 0; i < count && i < list->size(); ++i) {
            if (Tween* tween = (*list)[i].get()) {
                visit(*tween);
            }
        }
    }
}

void TweenManager::Advance(float dt) {
    // Tweens made since the last frame join here. One made by a callback during the walk below
    // waits in m_added and takes its first step in the next frame.
    for (auto& tween : m_added) {
        if (tween) {
            m_active.push_back(std::move(tween));
        }
    }
    m_added.clear();
    // Tweens made or killed by callbacks during the walk only mark or append elsewhere, so the
    // walk stays in bounds; finished tweens are freed after it.
    const std::size_t count = m_active.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween* tween = m_active[i].get();
        // The flags are read at each step, since an earlier tween's callback may have killed or
        // paused this one in the same frame. An empty slot is a tween taken by a sequence.
        if (tween == nullptr || tween->m_killed || tween->m_completed || tween->m_paused) {
            continue;
        }
        tween->GoTo(tween->m_time + dt);
    }
    std::erase_if(m_active, [](const std::unique_ptr<Tween>& tween) {
        return !tween || tween->m_killed || tween->m_completed;
    });
}

void TweenManager::PauseAll() {
    ForEach([](Tween& tween) { tween.Pause(); });
}

void TweenManager::PlayAll() {
    ForEach([](Tween& tween) { tween.Play(); });
}

void TweenManager::KillAll(bool complete) {
    ForEach([complete](Tween& tween) { tween.Kill(complete); });
}

// Matches by life token. For a sequence its own link counts, not those of its members.
void TweenManager::KillLinked(const Trackable& target, bool complete) {
    const auto& life = target.Life();
    ForEach([&](Tween& tween) {
        if (tween.m_link == life) {
            tween.Kill(complete);
        }
    });
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t count = 0;
    for (const auto* list : {&m_active, &m_added}) {
        for (const auto& tween : *list) {
            count += tween && !tween->m_killed && !tween->m_completed ? 1 : 0;
        }
    }
    return count;
}

// ---- Tweens ----

namespace {

// Progress is not clamped, so the Back curves overshoot: from 0 to 10, a progress of -0.088 gives
// -0.88.
template <class T>
T Mix(const T& from, const T& to, float progress) {
    return from + (to - from) * progress;
}

// Blends orientations, for which 0 and 360 degrees are the same. The component-wise Mix instead
// makes a full turn between them, passing 180 half way.
Vector3 MixRotation(const Vector3& from, const Vector3& to, float progress) {
    return Quaternion::SlerpUnclamped(Quaternion::Euler(from), Quaternion::Euler(to), progress)
        .EulerAngles();
}

template <class T>
Tweener<T>& Make(Runtime& runtime, std::function<T()> getter, std::function<void(const T&)> setter,
                 T end, float duration, typename Tweener<T>::Mixer mixer = Mix<T>) {
    return TweenManager::Of(runtime).Add(std::make_unique<Tweener<T>>(
        std::move(getter), std::move(setter), end, duration, std::move(mixer)));
}

// The getters and setters below hold a plain pointer to the transform. This link makes GoTo end
// the tween before it uses them once the object is gone.
template <class T>
Tweener<T>& Linked(Tweener<T>& tweener, Transform& transform) {
    tweener.SetLink(transform.Object());
    return tweener;
}

}  // namespace

Tweener<float>& Tweens::Float(Runtime& runtime, std::function<float()> getter,
                              std::function<void(const float&)> setter, float end, float duration) {
    return Make<float>(runtime, std::move(getter), std::move(setter), end, duration);
}

Tweener<Vector2>& Tweens::Vector(Runtime& runtime, std::function<Vector2()> getter,
                                 std::function<void(const Vector2&)> setter, Vector2 end,
                                 float duration) {
    return Make<Vector2>(runtime, std::move(getter), std::move(setter), end, duration);
}

Tweener<Vector3>& Tweens::Vector(Runtime& runtime, std::function<Vector3()> getter,
                                 std::function<void(const Vector3&)> setter, Vector3 end,
                                 float duration) {
    return Make<Vector3>(runtime, std::move(getter), std::move(setter), end, duration);
}

Tweener<Color>& Tweens::Colour(Runtime& runtime, std::function<Color()> getter,
                               std::function<void(const Color&)> setter, Color end,
                               float duration) {
    return Make<Color>(runtime, std::move(getter), std::move(setter), end, duration);
}

Tweener<Vector3>& Tweens::Move(Transform& transform, Vector3 end, float duration) {
    Transform* target = &transform;
    return Linked(
        Vector(
            transform.Object().GetRuntime(), [target] { return target->Position(); },
            [target](const Vector3& value) { target->SetPosition(value); }, end, duration),
        transform);
}

Tweener<Vector3>& Tweens::LocalMove(Transform& transform, Vector3 end, float duration) {
    Transform* target = &transform;
    return Linked(
        Vector(
            transform.Object().GetRuntime(), [target] { return target->LocalPosition(); },
            [target](const Vector3& value) { target->SetLocalPosition(value); }, end, duration),
        transform);
}

Tweener<float>& Tweens::LocalMoveAxis(Transform& transform, int axis, float end, float duration) {
    Transform* target = &transform;
    // An axis of 5 becomes 2, the z axis. It must be clamped before the lambdas below copy it.
    axis = Mathf::Clamp(axis, 0, 2);
    return Linked(Float(
                      transform.Object().GetRuntime(),
                      [target, axis] { return target->LocalPosition()[axis]; },
                      [target, axis](const float& value) {
                          // The whole position is read again at each step, so tweens on the other
                          // axes can run at the same time without undoing each other.
                          Vector3 position = target->LocalPosition();
                          position[axis] = value;
                          target->SetLocalPosition(position);
                      },
                      end, duration),
                  transform);
}

Tweener<Vector3>& Tweens::Rotate(Transform& transform, Vector3 end, float duration,
                                 RotateMode mode) {
    Transform* target = &transform;
    // Fast mixes as orientations; the other case mixes the angles one by one, which allows turns
    // of more than 360 degrees.
    return Linked(Make<Vector3>(
                      transform.Object().GetRuntime(), [target] { return target->EulerAngles(); },
                      [target](const Vector3& value) { target->SetEulerAngles(value); }, end,
                      duration, mode == RotateMode::Fast ? MixRotation : Mix<Vector3>),
                  transform);
}

Tweener<Vector3>& Tweens::LocalRotate(Transform& transform, Vector3 end, float duration,
                                      RotateMode mode) {
    Transform* target = &transform;
    return Linked(
        Make<Vector3>(
            transform.Object().GetRuntime(), [target] { return target->LocalEulerAngles(); },
            [target](const Vector3& value) { target->SetLocalEulerAngles(value); }, end, duration,
            mode == RotateMode::Fast ? MixRotation : Mix<Vector3>),
        transform);
}

Tweener<Vector3>& Tweens::Scale(Transform& transform, Vector3 end, float duration) {
    Transform* target = &transform;
    return Linked(
        Vector(
            transform.Object().GetRuntime(), [target] { return target->LocalScale(); },
            [target](const Vector3& value) { target->SetLocalScale(value); }, end, duration),
        transform);
}

Tweener<float>& Tweens::ScaleAxis(Transform& transform, int axis, float end, float duration) {
    Transform* target = &transform;
    axis = Mathf::Clamp(axis, 0, 2);
    return Linked(
        Float(
            transform.Object().GetRuntime(), [target, axis] { return target->LocalScale()[axis]; },
            [target, axis](const float& value) {
                // Read afresh for the same reason as in LocalMoveAxis: the other two components
                // keep what was last set.
                Vector3 scale = target->LocalScale();
                scale[axis] = value;
                target->SetLocalScale(scale);
            },
            end, duration),
        transform);
}

Sequence& Tweens::NewSequence(Runtime& runtime) {
    return TweenManager::Of(runtime).NewSequence();
}

}  // namespace engine
