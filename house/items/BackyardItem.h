#pragma once

#include <optional>
#include <string>
#include <vector>

#include "house/items/MovablePlacedItem.h"
#include "house/previews/PreviewContracts.h"
#include "house/records/ItemSaveRecords.h"

// A placed item outside, in the backyard: it stands in no room and is kept by the outside
// space. Moves and sales are plain messages on BackyardItemUpdateEvents ("ItemMoved",
// "ItemRemoved", payload the item; "ItemPlaced" when a preview announces a new one); nothing goes
// to HouseEvents.

namespace game {

class BackyardItemPlacedController;

class IBackyardItemComponent : public IPlacedItemComponent<BackyardItemPlacedController> {};

class BackyardItemPlacedController : public MovablePlacedItem, public IPreviewPlacedItem {
public:
    void Init(const ItemBase& item, bool isFree);
    void Load(const BackyardItemSaveModel& record);
    BackyardItemSaveModel& Record();

    void MoveTo(const engine::Vector3& position, const engine::Vector3& eulerAngles);
    // Announces the removal, hides the item, tells the add-ons and destroys it; always true.
    bool Sell() override;

    // False for the null template or an item without a backyard block; else whether the item
    // is a ground surface that other backyard items may stand on.
    bool GroundSurface() const;
    // The previews' side: the item stands in no room, so room is ignored and none is reported.
    PlacedItemKind PlacedKind() const override { return PlacedItemKind::Backyard; }
    RoomController* SupportRoom() const override { return nullptr; }
    bool IsGroundSurface() const override { return GroundSurface(); }
    const ItemBase& PlacedMainItem() const override { return MainItem(); }
    void InitPlaced(const ItemBase& item, bool isFree, RoomController* room) override;
    void MoveToPose(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                    RoomController* room) override;
    void AnnouncePlaced() override;
    std::string ParentRoomId() const override { return std::string(); }

    // The item object's layer at set-up.
    int SetUpLayer() const { return m_setUpLayer; }

protected:
    std::string_view MoveMessage() const override { return "MoveBackyardItem"; }
    void CollectAddOns() override;
    void NotifyAddOns(PlacedItemStage stage) override;

private:
    void SetUpBackyard();

    int m_setUpLayer = 0;
    std::optional<BackyardItemSaveModel> m_record;
    std::vector<engine::Handle<IBackyardItemComponent>> m_addOns;
};

}  // namespace game
