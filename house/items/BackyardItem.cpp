/*
 * Takes an outdoor item through placement, loading from a record, moving and selling. Placement
 * and loading both set the template before set-up runs and tell the add-ons last, once flag and
 * pose are in place. The save record is made only when first needed and refreshed from the live
 * object on each request.
 */
#include "house/items/BackyardItem.h"

#include "core/events/GameEvents.h"
#include "engine/Runtime.h"

namespace game {

namespace {

void SendBackyardEvent(const char* name, BackyardItemPlacedController* item) {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::BackyardItemUpdateEvents,
        GameEventMessage(GameEventChannel::BackyardItemUpdateEvents, std::string(name), item));
}

}  // namespace

void BackyardItemPlacedController::SetUpBackyard() {
    // Read before SetUp, so the value is the layer the object had on entry.
    m_setUpLayer = Object().Layer();
    SetUp();
}

void BackyardItemPlacedController::Init(const ItemBase& item, bool isFree) {
    SetMainItem(item);
    SetUpBackyard();
    SetFree(isFree);
    NotifyAddOns(PlacedItemStage::Placed);
}

void BackyardItemPlacedController::Load(const BackyardItemSaveModel& record) {
    // The copy is kept, so Record() later updates it in place and fields it does not refresh keep
    // their loaded values.
    m_record = record;
    SetMainItem(record.Item.Template());
    SetUpBackyard();
    SetFree(record.IsFree);
    SetPose(record.Position, record.Rotation);
    NotifyAddOns(PlacedItemStage::Loaded);
}

BackyardItemSaveModel& BackyardItemPlacedController::Record() {
    if (!m_record) {
        m_record.emplace();
        m_record->Item = MainItem();
    }
    m_record->IsFree = IsFree();
    m_record->Position = GetTransform().Position();
    m_record->Rotation = GetTransform().EulerAngles();
    return *m_record;
}

void BackyardItemPlacedController::MoveTo(const engine::Vector3& position,
                                          const engine::Vector3& eulerAngles) {
    SetPose(position, eulerAngles);
    // Goes out with the new pose set but before ExitMoveMode.
    SendBackyardEvent("ItemMoved", this);
    ExitMoveMode();
    NotifyAddOns(PlacedItemStage::Moved);
}

void BackyardItemPlacedController::InitPlaced(const ItemBase& item, bool isFree,
                                              RoomController* /*room*/) {
    Init(item, isFree);
}

void BackyardItemPlacedController::MoveToPose(const engine::Vector3& position,
                                              const engine::Vector3& eulerAngles,
                                              RoomController* /*room*/) {
    MoveTo(position, eulerAngles);
}

void BackyardItemPlacedController::AnnouncePlaced() {
    SendBackyardEvent("ItemPlaced", this);
}

bool BackyardItemPlacedController::Sell() {
    SendBackyardEvent("ItemRemoved", this);
    // A listener, or an add-on further down, may already have destroyed the object, so it is
    // tested before each use.
    if (IsAlive()) {
        Object().SetActive(false);
    }
    NotifyAddOns(PlacedItemStage::Removed);
    if (IsAlive()) {
        GetRuntime().Destroy(&Object());
    }
    return true;
}

bool BackyardItemPlacedController::GroundSurface() const {
    const ItemBase& item = MainItem();
    return !item.IsNull() && item.BackyardProperties().Initialized &&
           item.BackyardProperties().IsGroundSurface;
}

// Rebuilds the list from empty, so a repeated call adds no duplicates. The handles are all stored
// before the first Init runs, so an add-on that triggers a notification from there reaches the
// whole list.
void BackyardItemPlacedController::CollectAddOns() {
    m_addOns.clear();
    for (IBackyardItemComponent* addOn : Object().GetComponents<IBackyardItemComponent>()) {
        m_addOns.emplace_back(addOn);
    }
    ForEachLiveAddOn(m_addOns, [this](IBackyardItemComponent& addOn) { addOn.Init(*this); });
}

void BackyardItemPlacedController::NotifyAddOns(PlacedItemStage stage) {
    ForEachLiveAddOn(m_addOns,
                     [stage](IBackyardItemComponent& addOn) { NotifyAddOn(addOn, stage); });
}

}  // namespace game
