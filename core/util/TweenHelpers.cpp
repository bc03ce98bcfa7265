/*
 * Builds tweens on transforms through the engine's Tweens factory, then sets their delay and
 * optional completion listener in one shared step. The overloads taking a Rigidbody only look up
 * its transform and forward to the Transform versions, so both kinds of call end in the same code.
 * References to the engine's own tween objects come back, which lets a caller go on configuring
 * them or put them in a sequence. Pausing, resuming and killing go through the TweenManager of a
 * runtime.
 */
#include "core/util/TweenHelpers.h"

#include <utility>

#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Tween;
using engine::Tweens;
using engine::Vector3;

namespace {

// An empty listener, which is the default in the header, is not registered at all.
Tween& WithListener(Tween& tween, TweenCompleteListener listener, float delay) {
    tween.SetDelay(delay);
    if (listener) {
        tween.OnComplete(std::move(listener));
    }
    return tween;
}

}  // namespace

// Both functions are handed over to the tween, so what they capture by reference has to stay alive
// while it runs.
engine::Tweener<float>& TweenHelpers::To(engine::Runtime& runtime, std::function<float()> getter,
                                         std::function<void(const float&)> setter, float end,
                                         float duration) {
    return Tweens::Float(runtime, std::move(getter), std::move(setter), end, duration);
}

Tween& TweenHelpers::DoMove(engine::Transform& transform, const Vector3& target, float duration,
                            TweenCompleteListener listener, float delay, engine::Ease ease) {
    Tween& tween = Tweens::Move(transform, target, duration).SetEase(ease);
    return WithListener(tween, std::move(listener), delay);
}

Tween& TweenHelpers::DoMove(engine::Rigidbody& body, const Vector3& target, float duration,
                            TweenCompleteListener listener, float delay, engine::Ease ease) {
    return DoMove(body.GetTransform(), target, duration, std::move(listener), delay, ease);
}

Tween& TweenHelpers::DoRotate(engine::Transform& transform, const Vector3& target, float duration,
                              TweenCompleteListener listener, float delay) {
    return WithListener(Tweens::Rotate(transform, target, duration), std::move(listener), delay);
}

Tween& TweenHelpers::DoRotate(engine::Rigidbody& body, const Vector3& target, float duration,
                              TweenCompleteListener listener, float delay) {
    return DoRotate(body.GetTransform(), target, duration, std::move(listener), delay);
}

Tween& TweenHelpers::DoScale(engine::Transform& transform, const Vector3& target, float duration,
                             TweenCompleteListener listener, float delay) {
    return WithListener(Tweens::Scale(transform, target, duration), std::move(listener), delay);
}

engine::Sequence& TweenHelpers::CreateSequence(engine::Runtime& runtime) {
    return Tweens::NewSequence(runtime);
}

engine::Sequence& TweenHelpers::AppendToSequence(engine::Sequence& sequence, Tween& tween) {
    return sequence.Append(tween);
}

engine::Sequence& TweenHelpers::JoinToSequence(engine::Sequence& sequence, Tween& tween) {
    return sequence.Join(tween);
}

float TweenHelpers::RemainingDuration(float fullDuration, const Vector3& start, const Vector3& end,
                                      const Vector3& current) {
    const float fullLength = Vector3::Distance(start, end);
    // Keeps the division below away from a zero or tiny length.
    if (fullLength < 0.01f) {
        return 0.0f;
    }
    return Vector3::Distance(current, end) / fullLength * fullDuration;
}

void TweenHelpers::PauseAll(engine::Runtime& runtime) {
    engine::TweenManager::Of(runtime).PauseAll();
}

void TweenHelpers::PlayAll(engine::Runtime& runtime) {
    engine::TweenManager::Of(runtime).PlayAll();
}

// Tweens are matched by scene object and not by kind, so one call ends moves, rotations and scales
// together.
void TweenHelpers::Kill(engine::Transform& transform) {
    engine::SceneObject& object = transform.Object();
    engine::TweenManager::Of(object.GetRuntime()).KillLinked(object, false);
}

void TweenHelpers::Kill(engine::Rigidbody& body) {
    Kill(body.GetTransform());
}

}  // namespace game
