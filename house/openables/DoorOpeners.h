#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/navigation/Navigation.h"
#include "house/interaction/InteractionContract.h"

// Door and window parts that open and close on a tap. Nothing about them is saved: every opener
// is closed when its scene loads. Each Interact switches the state at once and starts the
// movement towards the new state; a tap while a part moves starts the movement back from where
// it is.

namespace game {

// Swings its own object by 90 degrees about the vertical axis, away from the player. While the
// door is closed an obstacle on the same object (when there is one) blocks path finding: opening
// frees it at once, a close blocks again once the door has turned shut.
//
// Fields: "LeftToRight" (bool): a mirrored door, closed at 180 degrees and opening the other way.
class SwingDoorAnimator : public engine::Component, public ICommonInteractiveObject {
public:
    static constexpr float kDuration = 0.5f;

    bool LeftToRight = false;

    void Interact() override;

    bool IsOpen() const { return m_isOpen; }
    // "door_key_1" or "door_key_2", drawn at creation.
    const std::string& OpenSound() const { return m_openSound; }
    engine::NavMeshObstacle* Obstacle() const { return m_obstacle.Get(); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    engine::Transform* m_transform = nullptr;
    engine::Handle<engine::NavMeshObstacle> m_obstacle;
    std::string m_openSound;
    bool m_isOpen = false;
};

// Slides its own object along its local X axis by HorizontalShift metres and back.
//
// Fields: "HorizontalShift" (float, metres).
class SlidingDoorAnimator : public engine::Component, public ICommonInteractiveObject {
public:
    static constexpr float kDuration = 0.75f;

    float HorizontalShift = 0.0f;

    void Interact() override;
    bool IsOpen() const { return m_isOpen; }

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    engine::Transform* m_transform = nullptr;
    engine::Vector3 m_closedPosition;
    bool m_isOpen = false;
};

// Lifts a set of parts along their local Y axis: every part goes to the first part's height at
// creation, plus VerticalShift while open.
//
// Fields: "OpeningParts" (paths of the parts, see FindScenePath), "VerticalShift" (float, metres,
// default 1).
class VerticalSlideAnimator : public engine::Component, public ICommonInteractiveObject {
public:
    static constexpr float kDuration = 0.75f;

    float VerticalShift = 1.0f;

    // Sets the parts and remembers the first one's local position (as creation does).
    void SetOpeningParts(const std::vector<engine::Transform*>& parts);
    // Does nothing without parts.
    void Interact() override;
    bool IsOpen() const { return m_isOpen; }

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    std::vector<engine::Handle<engine::SceneObject>> m_parts;
    std::vector<std::string> m_partPaths;
    engine::Vector3 m_firstPartPosition;
    bool m_isOpen = false;
};

// The transform of the player's view in the running level, or nullptr without one.
engine::Transform* PlayerViewTransform();

// Registers the door openers, the garage door, the common-object link and the animation
// controller for scene and resource files.
void RegisterOpenableComponents();

}  // namespace game
