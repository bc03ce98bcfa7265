#pragma once

#include <optional>
#include <string>

#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"
#include "house/items/PlacedItems.h"

// Light switches. A wall switch is an add-on of a placed wall item: a tap switches every light of
// its room ("EnableLight" / "DisableLight" with the room's id on "LightingEvents") and the room's
// other switches follow it. The backyard switch is part of the house scene and switches every
// backyard light. Switches start off whatever the lights show; nothing is saved.
//
// Fields: "_button" (path of the rocker, see FindScenePath).

namespace game {

// Turns the rocker to (60, 0, 0) when on and (60, 180, 180) when off, over half a second,
// stopping a turn still running on it.
void AnimateSwitchButton(engine::Transform* button, bool on);

class SwitchWallFurnitureController final : public engine::Component,
                                            public ICommonInteractiveObject,
                                            public IGameEventListener,
                                            public IWallFurnitureItemComponent {
public:
    static constexpr float kButtonSeconds = 0.5f;

    void SetButton(engine::Transform* button) {
        m_button.Reset(button != nullptr ? &button->Object() : nullptr);
    }
    bool IsOn() const { return m_switchState; }

    // Keeps the item and subscribes; the switch state is left as it is.
    void Init(WallFurnitureItemPlacedController& controller) override;
    void OnPlaced() override {}
    void OnMoved() override {}
    void OnLoaded() override {}
    void OnRemoved() override { Unsubscribe(); }

    // Ignored while the switch's item or its room is missing.
    void Interact() override;
    void OnGameEvent(const GameEventMessage& message) override;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override { Unsubscribe(); }

private:
    std::optional<std::string> RoomId() const;
    void Unsubscribe();

    engine::Handle<engine::SceneObject> m_button;
    engine::Handle<WallFurnitureItemPlacedController> m_mainController;
    std::string m_buttonPath;
    bool m_hasButtonPath = false;
    bool m_switchState = false;
};

class BackyardSwitchController final : public engine::Component, public ICommonInteractiveObject {
public:
    void SetButton(engine::Transform* button) {
        m_button.Reset(button != nullptr ? &button->Object() : nullptr);
    }
    bool IsOn() const { return m_switchState; }

    void Interact() override;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    engine::Handle<engine::SceneObject> m_button;
    std::string m_buttonPath;
    bool m_hasButtonPath = false;
    bool m_switchState = false;
};

// Registers the light sources and switches for scene and resource files.
void RegisterLightComponents();

}  // namespace game
