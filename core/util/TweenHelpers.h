#pragma once

#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class Rigidbody;
class Runtime;
}  // namespace engine

namespace game {

using TweenCompleteListener = std::function<void()>;

// Thin wrappers over the tweens of the platform: world moves, rotations and scales with a
// completion listener and a delay, sequences, and pausing or killing tweens.
class TweenHelpers {
public:
    static engine::Tweener<float>& To(engine::Runtime& runtime, std::function<float()> getter,
                                      std::function<void(const float&)> setter, float end,
                                      float duration);

    static engine::Tween& DoMove(engine::Transform& transform, const engine::Vector3& target,
                                 float duration, TweenCompleteListener listener = nullptr,
                                 float delay = 0.0f, engine::Ease ease = engine::kDefaultEase);
    static engine::Tween& DoMove(engine::Rigidbody& body, const engine::Vector3& target,
                                 float duration, TweenCompleteListener listener = nullptr,
                                 float delay = 0.0f, engine::Ease ease = engine::kDefaultEase);
    // Euler angles in degrees.
    static engine::Tween& DoRotate(engine::Transform& transform, const engine::Vector3& target,
                                   float duration, TweenCompleteListener listener = nullptr,
                                   float delay = 0.0f);
    static engine::Tween& DoRotate(engine::Rigidbody& body, const engine::Vector3& target,
                                   float duration, TweenCompleteListener listener = nullptr,
                                   float delay = 0.0f);
    static engine::Tween& DoScale(engine::Transform& transform, const engine::Vector3& target,
                                  float duration, TweenCompleteListener listener = nullptr,
                                  float delay = 0.0f);

    static engine::Sequence& CreateSequence(engine::Runtime& runtime);
    static engine::Sequence& AppendToSequence(engine::Sequence& sequence, engine::Tween& tween);
    static engine::Sequence& JoinToSequence(engine::Sequence& sequence, engine::Tween& tween);

    // The share of fullDuration still to go from current to end along start to end; 0 when start
    // and end are closer than 0.01.
    static float RemainingDuration(float fullDuration, const engine::Vector3& start,
                                   const engine::Vector3& end, const engine::Vector3& current);

    static void PauseAll(engine::Runtime& runtime);
    static void PlayAll(engine::Runtime& runtime);
    // Kills the tweens running on the object, without completing them.
    static void Kill(engine::Transform& transform);
    static void Kill(engine::Rigidbody& body);
};

}  // namespace game
