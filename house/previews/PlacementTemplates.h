#pragma once

#include <string>
#include <vector>

#include "core/util/MaterialLink.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/physics/Physics.h"
#include "house/previews/PreviewContracts.h"
#include "house/previews/ToolController.h"

// The placement previews: a copy of the held item that follows the player's aim, decides every
// 0.1 s whether the item may stand there (its own colours when it may, red when not), shows the
// price as the interaction hint and, on use, places a new item there or ends the move of a placed
// one. One preview class per kind of placed item; the door preview is told apart at the end.
//
// Pose and validity: each ray moves (and where the kind does, orients) the preview first and then
// tests the target and the free space, so what is tested is the pose the item would get.
//
// Paying: nothing is charged unless the item was placed. A new item's object is created before
// the money is taken; when the money is short nothing is created (the wallet shows its warning),
// and when the object can't be created nothing is charged.

namespace game {

class FloorController;
class InteriorPlacer;
class CeilingController;
class WallController;

// The price of placing an item: ceil(0.8 x shop price), worked out in single precision.
int PlacementPrice(const ItemBase& item);
// x cut toward zero to a multiple of 0.05; a point on a multiple stays there.
float SnapToGridStep(float x);
// The last entry of heights strictly below y, walking from the last to the first; y when none.
float FloorHeightBelow(const std::vector<float>& heights, float y);
// The first entry of heights strictly above y, walking from the first to the last; y when none.
float CeilingHeightAbove(const std::vector<float>& heights, float y);

// What the five movable-item previews share: footprint, tint, price hint, rotation, paying and
// placing.
class PlacementPreview : public ToolController {
public:
    static constexpr float kRayInterval = 0.1f;
    static constexpr float kRayDistance = 5.0f;
    static constexpr int kRayMask = -1029;  // Every layer but 2 and 10.
    static constexpr int kBoxMask = -5;     // Every layer but 2.
    static constexpr const char* kPriceFormat = "{0}$";
    static const engine::Color kInvalidColor;

    // Set on the template resource.
    engine::Bounds Bounds;
    engine::Vector3 CenterShift;
    std::vector<MaterialLink> MaterialsToColor;

    void OnTakenFromPool() override;
    void OnItemSet() override;
    void OnInit() override;
    void OnUpdate(float dt) override;
    // "Bounds" ({"center", "extents"}), "CenterShift", and "MaterialsToColor" as a list of
    // {"Renderer": path below the preview ("" for itself), "Index"}, resolved at OnInit.
    void ReadFields(const engine::Json& fields) override;

    // Starts moving an already placed item (held weakly: a move whose item is gone does nothing).
    void BeginMove(IPreviewPlacedItem& item);
    // Places a new item, or ends the move, at the current pose. True when it did.
    bool Confirm();
    void RotateStep(bool up);
    void RotateFree(float degrees);
    // Sets the yaw, kept in [0, 360); kinds that orient on every ray apply it at the next ray.
    void SetYaw(float degrees);

    static std::string PriceFormat() { return kPriceFormat; }

    bool CanPlace() const { return m_canPlace; }
    float Yaw() const { return m_yaw; }
    bool AtWork() const { return m_atWork; }
    bool SuppliedByJob() const { return m_suppliedByJob; }
    bool IsMoving() const { return m_moving; }
    // The heights of the current location's floors and ceilings, read at OnInit.
    std::vector<float> FloorHeights;
    std::vector<float> CeilingHeights;

protected:
    struct KindRules {
        PlacedItemKind kind = PlacedItemKind::Furniture;
        bool refreshHint = true;        // A placement makes the next ray re-show the hint.
        bool applyYawAtOnce = true;     // False: the next ray orients the preview.
        bool installSoundOnNew = true;  // "install_furniture" when a new item is placed.
        bool poseBeforeInit = false;    // The new item takes its pose before Init.
        // Move end: "install_furniture" before "SelectEmptyHands", after it, or none.
        enum class MoveSound { None, Before, After } moveSound = MoveSound::None;
    };
    explicit PlacementPreview(KindRules rules) : m_rules(rules) {}

    // Moves (and orients) the preview to the hit; true when the target allows the item there
    // (the free space is tested after this).
    virtual bool Aim(const engine::RaycastHit& hit) = 0;
    // The room of the current target, for the new or moved item.
    virtual RoomController* TargetRoom() const = 0;
    virtual float StartYawOf(const IPreviewPlacedItem& item) const;

    bool IsSpaceFree() const;
    void ApplyTint(bool valid);
    void RefreshJobSupply();
    void ApplyYaw();

private:
    void ShowPriceHint();
    // Creates, pays for (unless free) and announces a new item; nullptr when nothing was placed.
    IPreviewPlacedItem* PlaceNew(bool isFree, RoomController* room, bool pay);

    KindRules m_rules;
    engine::Handle<IPreviewPlacedItem> m_movedItem;
    bool m_moving = false;
    float m_rayTimer = 0.0f;
    bool m_canPlace = false;
    float m_yaw = 0.0f;
    bool m_atWork = false;
    bool m_suppliedByJob = false;
    bool m_refreshHint = false;
    std::vector<engine::Color> m_baseColors;
    std::vector<std::pair<std::string, int>> m_materialPaths;  // From the fields, until OnInit.

public:
    // New-house generation: a new item at the preview's pose, with no test and no payment.
    IPreviewPlacedItem* PlaceAt(bool isFree, RoomController* room) {
        return PlaceNew(isFree, room, false);
    }
};

// Furniture on a room's floor, meeting the item's "floor_requirement".
class FurnitureItemPlacementTemplate : public PlacementPreview {
public:
    FurnitureItemPlacementTemplate();
    FloorController* HitFloor() const { return m_hitFloor.Get(); }

protected:
    bool Aim(const engine::RaycastHit& hit) override;
    RoomController* TargetRoom() const override;

private:
    engine::Handle<FloorController> m_hitFloor;
};

// Ceiling items on a room's ceiling.
class CeilingItemPlacementTemplate : public PlacementPreview {
public:
    CeilingItemPlacementTemplate();

protected:
    bool Aim(const engine::RaycastHit& hit) override;
    RoomController* TargetRoom() const override;

private:
    engine::Handle<CeilingController> m_hitCeiling;
};

// Wall items on a room's wall, facing out of it and turned by the yaw about that facing.
class WallFurnitureItemPlacementTemplate : public PlacementPreview {
public:
    WallFurnitureItemPlacementTemplate();

protected:
    bool Aim(const engine::RaycastHit& hit) override;
    RoomController* TargetRoom() const override;
    // The signed roll of the item about its facing, in [0, 360).
    float StartYawOf(const IPreviewPlacedItem& item) const override;

private:
    engine::Handle<WallController> m_hitWall;
};

// Small items on a level floor or on top of furniture, wall furniture or a door, on a face
// within 3 degrees of level.
class SurfacePlacingItemPlacementTemplate : public PlacementPreview {
public:
    static constexpr float kMaxTilt = 3.0f;

    SurfacePlacingItemPlacementTemplate();
    // Set on the template resource.
    bool PlaceOnFloor = true;
    bool PlaceOnFurniture = true;
    // Also "PlaceOnFloor" and "PlaceOnFurniture".
    void ReadFields(const engine::Json& fields) override;

protected:
    bool Aim(const engine::RaycastHit& hit) override;
    RoomController* TargetRoom() const override { return m_targetRoom; }

private:
    bool TestTarget(engine::SceneObject& object);

    RoomController* m_targetRoom = nullptr;  // Rooms outlive the level's items and previews.
    // The last tested object and item with their answer; looking at them again costs nothing.
    engine::Handle<engine::SceneObject> m_lastTarget;
    const ItemBase* m_lastItem = nullptr;
    bool m_lastTargetResult = false;
};

// Backyard items on the backyard ground or on ground-like items, standing along a slope of less
// than 5 degrees.
class BackyardItemPlacementTemplate : public PlacementPreview {
public:
    static constexpr float kMaxSlope = 5.0f;

    BackyardItemPlacementTemplate();

protected:
    bool Aim(const engine::RaycastHit& hit) override;
    RoomController* TargetRoom() const override { return nullptr; }

private:
    bool TestTarget(engine::SceneObject& object);

    engine::Handle<engine::SceneObject> m_lastTarget;
    const ItemBase* m_lastItem = nullptr;
    bool m_lastTargetResult = false;
};

// Doors and windows, into a free slot of their kind.
class InteriorPlacerItemPlacementTemplate : public ToolController {
public:
    static constexpr int kRayMask = -5;

    engine::Vector3 GlobalOrientation{0, 1, 0};
    std::vector<float> FloorHeights;
    // "GlobalOrientation".
    void ReadFields(const engine::Json& fields) override;

    void OnTakenFromPool() override;
    void OnItemSet() override;
    void OnInit() override;
    void OnUpdate(float dt) override;
    // Places the door or window into the aimed slot; nothing without one.
    void Confirm();

    InteriorPlacer* TargetPlacer() const { return m_targetPlacer.Get(); }
    bool SuppliedByJob() const { return m_suppliedByJob; }

private:
    void RefreshJobSupply();

    engine::Handle<InteriorPlacer> m_targetPlacer;
    float m_rayTimer = 0.0f;
    bool m_atWork = false;
    bool m_suppliedByJob = false;
};

// Registers the six preview types for template resources.
void RegisterPreviewComponents();

}  // namespace game
