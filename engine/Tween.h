#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Runtime;
class TweenManager;

// Easing curves: each maps the normalised time 0..1 to progress (0 at 0, 1 at 1).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};
// The easing of a tween that was given none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float EaseValue(Ease ease, float t);

enum class LoopType {
    Restart,      // Every loop runs from the start values again.
    Yoyo,         // Odd loops run backwards.
    Incremental,  // Every loop starts where the last one ended.
};

enum class RotateMode {
    Fast,           // The shortest way to the end rotation.
    FastBeyond360,  // Euler angles interpolated as given, whole turns included.
};

// A running animation, owned by the runtime's tween manager (or by the sequence it was put in).
// Keep a Handle<Tween> to reach it later: the handle reads empty once the tween is finished or
// killed. A tween linked to an object (tweens made on a transform or component are linked to
// it) is killed without callbacks as soon as that object is destroyed.
class Tween : public Trackable {
public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    ~Tween() override = default;

    Tween& SetDelay(float seconds);
    // loops < 0: without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease);
    Tween& OnComplete(std::function<void()> callback);
    // Ties the tween's life to target: when the target is destroyed the tween stops silently.
    Tween& SetLink(const Trackable& target);

    // Kills the tween; with complete it first jumps to its end and calls its completion.
    void Kill(bool complete = false);
    void Pause() { m_paused = true; }
    void Play() { m_paused = false; }
    bool IsPlaying() const { return !m_paused && !m_killed && !m_completed; }
    bool IsComplete() const { return m_completed; }

    // One loop, without the delay.
    virtual float Duration() const = 0;
    // Delay plus every loop; negative for endless loops.
    float TotalDuration() const;
    // Seconds run since the tween started, delay included.
    float Elapsed() const { return m_time; }

protected:
    Tween() = default;

    // Sets the animated values for the time t (0..Duration) of loop number loop.
    virtual void Apply(float t, int loop) = 0;
    // Called once, when the delay has passed: tweeners read their start values here.
    virtual void Begin() {}
    LoopType Loops() const { return m_loopType; }

private:
    friend class TweenManager;
    friend class Sequence;

    bool LinkAlive() const { return !m_link || m_link->alive; }
    // Moves to time (delay included) and applies; calls the completion once at the end.
    // Returns true once the tween has ended.
    bool GoTo(float time);
    void CallCompletion();

    std::shared_ptr<LifeToken> m_link;
    std::function<void()> m_onComplete;
    float m_delay = 0.0f;
    float m_time = 0.0f;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;

protected:
    Ease m_ease = kDefaultEase;

private:
    bool m_begun = false;
    bool m_paused = false;
    bool m_completed = false;
    bool m_killed = false;
    bool m_inSequence = false;
};

// Animates one value from its current value (read when the tween begins) to an end value.
template <class T>
class Tweener final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    using Mixer = std::function<T(const T& from, const T& to, float progress)>;

    Tweener(Getter getter, Setter setter, T end, float duration, Mixer mixer)
        : m_getter(std::move(getter)),
          m_setter(std::move(setter)),
          m_mixer(std::move(mixer)),
          m_end(end),
          m_duration(duration > 0.0f ? duration : 0.0f) {}  // NaN counts as no time.

    // Starts from the given value instead of the current one.
    Tweener& From(T start) {
        m_start = start;
        m_hasStart = true;
        return *this;
    }

    float Duration() const override { return m_duration; }

protected:
    void Begin() override {
        if (!m_hasStart) {
            m_start = m_getter();
        }
    }
    void Apply(float t, int loop) override {
        const float progress = EaseValue(m_ease, m_duration > 0.0f ? t / m_duration : 1.0f);
        T value = m_mixer(m_start, m_end, progress);
        if (loop > 0 && Loops() == LoopType::Incremental) {
            value = value + (m_end - m_start) * static_cast<float>(loop);
        }
        m_setter(value);
    }

private:
    Getter m_getter;
    Setter m_setter;
    Mixer m_mixer;
    T m_start{};
    T m_end;
    float m_duration;
    bool m_hasStart = false;
};

// Tweens, intervals and callbacks laid out on one time line.
class Sequence final : public Tween {
public:
    // The tween runs after everything appended so far. The sequence takes it over from the
    // manager; a tween already in a sequence, or finished, is refused with an error.
    Sequence& Append(Tween& tween);
    // The tween runs together with the one appended or joined last.
    Sequence& Join(Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

    float Duration() const override { return m_end; }

protected:
    void Apply(float t, int loop) override;

private:
    friend class TweenManager;
    explicit Sequence(TweenManager& manager) : m_manager(manager) {}
    bool Place(Tween& tween, float start);

    struct Entry {
        std::unique_ptr<Tween> tween;
        float start;
    };
    struct Callback {
        float time;
        std::function<void()> callback;
    };

    TweenManager& m_manager;
    std::vector<Entry> m_entries;
    std::vector<Callback> m_callbacks;
    float m_end = 0.0f;
    float m_lastStart = 0.0f;
    float m_lastTime = -1.0f;
    int m_lastLoop = 0;
};

// The runtime's tweens, advanced once per frame in the tween phase of the frame loop.
class TweenManager final : public Component {
public:
    ~TweenManager() override;

    // The manager of runtime, made on first use on a hidden object that survives scene loads.
    static TweenManager& Of(Runtime& runtime);

    template <class T>
    Tweener<T>& Add(std::unique_ptr<Tweener<T>> tweener) {
        Tweener<T>& raw = *tweener;
        m_added.push_back(std::move(tweener));
        return raw;
    }
    Sequence& NewSequence();

    void Advance(float dt);
    void PauseAll();
    void PlayAll();
    void KillAll(bool complete = false);
    // Kills every tween linked to target.
    void KillLinked(const Trackable& target, bool complete = false);
    // Tweens not yet finished or killed, at the top level (not counting those in sequences).
    std::size_t ActiveCount() const;

protected:
    void OnDestroy() override;

private:
    friend class Sequence;
    // Takes a tween out of the manager so that a sequence owns it; nullptr when not here.
    std::unique_ptr<Tween> Extract(Tween& tween);
    void Attach();
    template <class Visit>
    void ForEach(Visit visit);

    std::vector<std::unique_ptr<Tween>> m_active;
    std::vector<std::unique_ptr<Tween>> m_added;
    Runtime* m_runtime = nullptr;
    std::uint64_t m_hook = 0;
    int m_advancing = 0;
};

// Factories for the common tweens. Each is linked to its target and returns the tween to
// configure; keep a Handle<Tween> to it to kill it later.
class Tweens {
public:
    static Tweener<float>& Float(Runtime& runtime, std::function<float()> getter,
                                 std::function<void(const float&)> setter, float end,
                                 float duration);
    static Tweener<Vector2>& Vector(Runtime& runtime, std::function<Vector2()> getter,
                                    std::function<void(const Vector2&)> setter, Vector2 end,
                                    float duration);
    static Tweener<Vector3>& Vector(Runtime& runtime, std::function<Vector3()> getter,
                                    std::function<void(const Vector3&)> setter, Vector3 end,
                                    float duration);
    static Tweener<Color>& Colour(Runtime& runtime, std::function<Color()> getter,
                                  std::function<void(const Color&)> setter, Color end,
                                  float duration);

    static Tweener<Vector3>& Move(Transform& transform, Vector3 end, float duration);
    static Tweener<Vector3>& LocalMove(Transform& transform, Vector3 end, float duration);
    // One axis of the local position (0 x, 1 y, 2 z); the other two are left alone.
    static Tweener<float>& LocalMoveAxis(Transform& transform, int axis, float end, float duration);
    static Tweener<float>& LocalMoveX(Transform& transform, float end, float duration) {
        return LocalMoveAxis(transform, 0, end, duration);
    }
    static Tweener<float>& LocalMoveY(Transform& transform, float end, float duration) {
        return LocalMoveAxis(transform, 1, end, duration);
    }
    // Euler angles in degrees.
    static Tweener<Vector3>& Rotate(Transform& transform, Vector3 end, float duration,
                                    RotateMode mode = RotateMode::Fast);
    static Tweener<Vector3>& LocalRotate(Transform& transform, Vector3 end, float duration,
                                         RotateMode mode = RotateMode::Fast);
    static Tweener<Vector3>& Scale(Transform& transform, Vector3 end, float duration);
    static Tweener<float>& ScaleAxis(Transform& transform, int axis, float end, float duration);

    static Sequence& NewSequence(Runtime& runtime);
};

}  // namespace engine
