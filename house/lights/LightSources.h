#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/events/GameEvents.h"
#include "core/flow/LocalUpdateService.h"
#include "core/util/MaterialLink.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "house/interaction/InteractionContract.h"
#include "house/items/BackyardItem.h"
#include "house/items/PlacedItems.h"

// Light sources: add-on components of placed lamps, ceiling lights and fans that switch the
// item's light and the glow of its lamp materials. A light follows its placed item (off when the
// item is set up or moved), switches on a tap, and obeys the switches of its room (backyard
// lights: the backyard switch) through the "LightingEvents" channel. Nothing is saved.
//
// Fields: "_light" (path of the object with the Light, see FindScenePath; a light source without
// one is disabled at Init), "_unlitMaterials" ([{"renderer": path, "index": slot}, ...]: the lamp
// materials whose "_Power" follows the state), and for the fan "_fanBladeTransforms" (paths of
// the blades).

namespace game {

class LightSourceBase : public engine::Component,
                        public ICommonInteractiveObject,
                        public IGameEventListener {
public:
    static constexpr float kGlowOn = 5.0f;
    static constexpr float kGlowOff = 1.0f;

    void SetLight(engine::Light* light) { m_light.Reset(light); }
    engine::Light* GetLight() const { return m_light.Get(); }
    void SetUnlitMaterials(std::vector<MaterialLink> materials) {
        m_unlitMaterials = std::move(materials);
        m_hasUnlitMaterials = true;
    }

    bool IsOn() const { return m_currentState; }
    // Switches to the other state. A light source whose light was missing at Init is disabled
    // and ignores taps.
    void Interact() override;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override { Unsubscribe(); }

    void SetState(bool on);
    // Logs and disables the component when it has no light; true when it has one.
    bool CheckLight();
    void Subscribe();
    void Unsubscribe();

    // Resolves the fields' paths once (Awake, or the first Init when that comes first).
    void ResolveFields();
    const std::vector<std::string>& BladePaths() const { return m_bladePaths; }

private:
    engine::Handle<engine::Light> m_light;
    std::vector<MaterialLink> m_unlitMaterials;
    bool m_hasUnlitMaterials = false;
    bool m_currentState = false;
    bool m_resolved = false;
    bool m_missingLight = false;  // Found at Init: the component is disabled and ignores taps.

    std::string m_lightPath;
    bool m_hasLightPath = false;
    engine::Json m_materialFields;
    std::vector<std::string> m_bladePaths;
};

// The room light of a placed-item kind (its add-on interface and item): on "EnableLight" /
// "DisableLight" it switches when the payload is the id of its item's room; a light standing in
// no room never follows a switch.
template <class AddOn, class Controller>
class RoomLightSource : public LightSourceBase, public AddOn {
public:
    void Init(Controller& controller) override {
        ResolveFields();
        if (!CheckLight()) {
            return;
        }
        m_mainController.Reset(&controller);
        SetState(false);
        Subscribe();
    }
    void OnPlaced() override {}
    void OnMoved() override { SetState(false); }
    void OnLoaded() override {}
    void OnRemoved() override { Unsubscribe(); }

    void OnGameEvent(const GameEventMessage& message) override {
        bool target = false;
        if (message.Is("EnableLight")) {
            target = true;
        } else if (!message.Is("DisableLight")) {
            return;
        }
        const std::string* payload = EventPayloadAs<std::string>(message.CustomData);
        const std::optional<std::string> room = RoomId();
        if (payload != nullptr && room && *payload == *room) {
            SetState(target);
        }
    }

    Controller* MainController() const { return m_mainController.Get(); }

protected:
    // The unique id of the item's room; none without an item or a room.
    std::optional<std::string> RoomId() const {
        const Controller* controller = m_mainController.Get();
        const auto* room = controller != nullptr ? controller->ParentRoomController() : nullptr;
        return room != nullptr ? std::optional<std::string>(room->UniqueId()) : std::nullopt;
    }

    engine::Handle<Controller> m_mainController;
};

class FurnitureItemLightSource final
    : public RoomLightSource<IFurnitureItemComponent, FurnitureItemPlacedController> {};
class WallPlacedItemLightSource final
    : public RoomLightSource<IWallFurnitureItemComponent, WallFurnitureItemPlacedController> {};
class CeilingItemLightSource final
    : public RoomLightSource<ICeilingItemComponent, CeilingItemPlacedController> {};
class SurfaceItemLightSource final
    : public RoomLightSource<ISurfacePlacingItemComponent, SurfacePlacingItemPlacedController> {};

// A ceiling fan with an optional light: a room light whose blades turn about the world's up axis
// at 45 degrees a second while it is on. It is ticked by the level's update service from its
// placement or load until its removal; one destroyed without its removal is dropped by the
// service, which holds it weakly.
class CeilingFanLightSource final
    : public RoomLightSource<ICeilingItemComponent, CeilingItemPlacedController>,
      public IUpdatable {
public:
    static constexpr float kDegreesPerSecond = 45.0f;

    void SetFanBlades(const std::vector<engine::Transform*>& blades);

    // As the room lights, but a fan needs no light.
    void Init(CeilingItemPlacedController& controller) override;
    void OnPlaced() override { Register(); }
    void OnLoaded() override { Register(); }
    void OnRemoved() override;
    void Tick(float dt) override;

private:
    void Register();

    std::vector<engine::Handle<engine::SceneObject>> m_blades;
};

// A light of a backyard item: follows only the backyard switch.
class BackyardItemLightSource final : public LightSourceBase, public IBackyardItemComponent {
public:
    void Init(BackyardItemPlacedController& controller) override;
    void OnPlaced() override {}
    void OnMoved() override { SetState(false); }
    void OnLoaded() override {}
    void OnRemoved() override { Unsubscribe(); }
    void OnGameEvent(const GameEventMessage& message) override;

private:
    engine::Handle<BackyardItemPlacedController> m_mainController;
};

}  // namespace game
