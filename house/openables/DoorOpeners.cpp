#include "house/openables/DoorOpeners.h"

#include "core/flow/LevelManager.h"
#include "core/io/SoundManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "house/openables/GarageDoor.h"
#include "house/openables/ScenePaths.h"

namespace game {

namespace {

void PlayOnce(const std::string& name) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(name, 0, 1, false);
    }
}

}  // namespace

engine::Transform* PlayerViewTransform() {
    const LevelManager* level = LevelManager::Instance();
    const GameplayManager* gameplay = level != nullptr ? level->GameplayManager() : nullptr;
    auto* view =
        gameplay != nullptr ? dynamic_cast<engine::Component*>(gameplay->Player()) : nullptr;
    return view != nullptr ? &view->GetTransform() : nullptr;
}

// --- SwingDoorAnimator ---

void SwingDoorAnimator::ReadFields(const engine::Json& fields) {
    LeftToRight = JsonExtensions::GetBool(fields, "LeftToRight", false);
}

void SwingDoorAnimator::Awake() {
    m_transform = &GetTransform();
    m_openSound = "door_key_" + std::to_string(engine::Random::Range(1, 3));
    m_obstacle.Reset(GetComponent<engine::NavMeshObstacle>());
}

void SwingDoorAnimator::Interact() {
    if (m_transform == nullptr) {
        Awake();
    }
    const engine::Vector3 euler = m_transform->LocalEulerAngles();
    float target = 0.0f;
    if (m_isOpen) {
        target = LeftToRight ? 180.0f : 0.0f;
    } else {
        // Without a player the vector is zero, whose angle to anything reads 0: the door turns
        // as it would for a player behind it.
        const engine::Transform* player = PlayerViewTransform();
        const engine::Vector3 toDoor =
            player != nullptr ? m_transform->Position() - player->Position() : engine::Vector3();
        const float angle = toDoor.SqrMagnitude() > 0.0f
                                ? engine::Vector3::Angle(toDoor, m_transform->Forward())
                                : 0.0f;
        target = angle > 90.0f ? 90.0f : -90.0f;
        if (LeftToRight) {
            target = -target;
        }
    }
    engine::TweenManager::Of(GetRuntime()).KillLinked(Object());
    engine::Handle<SwingDoorAnimator> self(this);
    engine::Tweens::LocalRotate(*m_transform, {euler.x, target, euler.z}, kDuration)
        .OnComplete([self] {
            SwingDoorAnimator* door = self.Get();
            if (door != nullptr && !door->m_isOpen) {
                if (engine::NavMeshObstacle* obstacle = door->m_obstacle.Get()) {
                    obstacle->SetEnabled(true);
                }
            }
        });
    m_isOpen = !m_isOpen;
    PlayOnce(m_isOpen ? m_openSound : "install_furniture");
    if (m_isOpen) {
        if (engine::NavMeshObstacle* obstacle = m_obstacle.Get()) {
            obstacle->SetEnabled(false);
        }
    }
}

// --- SlidingDoorAnimator ---

void SlidingDoorAnimator::ReadFields(const engine::Json& fields) {
    HorizontalShift = JsonExtensions::GetFloat(fields, "HorizontalShift", 0.0f);
}

void SlidingDoorAnimator::Awake() {
    m_transform = &GetTransform();
    m_closedPosition = m_transform->LocalPosition();
}

void SlidingDoorAnimator::Interact() {
    if (m_transform == nullptr) {
        Awake();
    }
    const float target = m_isOpen ? m_closedPosition.x : m_closedPosition.x + HorizontalShift;
    engine::Tweens::LocalMoveX(*m_transform, target, kDuration).SetEase(engine::Ease::InOutQuad);
    m_isOpen = !m_isOpen;
}

// --- VerticalSlideAnimator ---

void VerticalSlideAnimator::ReadFields(const engine::Json& fields) {
    m_partPaths = JsonExtensions::GetStringList(fields, "OpeningParts");
    VerticalShift = JsonExtensions::GetFloat(fields, "VerticalShift", 1.0f);
}

void VerticalSlideAnimator::Awake() {
    if (m_partPaths.empty()) {
        return;
    }
    std::vector<engine::Transform*> parts;
    for (const std::string& path : m_partPaths) {
        parts.push_back(FindScenePath(*this, path));
    }
    SetOpeningParts(parts);
}

void VerticalSlideAnimator::SetOpeningParts(const std::vector<engine::Transform*>& parts) {
    m_parts.clear();
    for (engine::Transform* part : parts) {
        m_parts.emplace_back(part != nullptr ? &part->Object() : nullptr);
    }
    if (!parts.empty() && parts.front() != nullptr) {
        m_firstPartPosition = parts.front()->LocalPosition();
    }
}

void VerticalSlideAnimator::Interact() {
    if (m_parts.empty()) {
        return;
    }
    const float target = m_firstPartPosition.y + (m_isOpen ? 0.0f : VerticalShift);
    for (const engine::Handle<engine::SceneObject>& part : m_parts) {
        // A part destroyed since creation (or a path that named nothing) is left out.
        if (engine::SceneObject* object = part.Get()) {
            engine::Tweens::LocalMoveY(object->GetTransform(), target, kDuration);
        }
    }
    m_isOpen = !m_isOpen;
}

void RegisterOpenableComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<SwingDoorAnimator>("SwingDoorAnimator");
    ComponentRegistry::Register<SlidingDoorAnimator>("SlidingDoorAnimator");
    ComponentRegistry::Register<VerticalSlideAnimator>("VerticalSlideAnimator");
    ComponentRegistry::Register<GarageDoorAnimator>("GarageDoorAnimator");
    ComponentRegistry::Register<CommonInteractiveObjectLink>("CommonInteractiveObjectLink");
    ComponentRegistry::Register<AnimationController>("AnimationController");
}

}  // namespace game
