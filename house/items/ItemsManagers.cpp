/*
 * Holds the lists of items and slots placed in the current scene, saves and restores them, and
 * totals their comfort and value. Init subscribes to events and registers with the saver, and has
 * to come before Load, which turns stored entries into live objects. Events then update the lists
 * and mark the record dirty, and Serialize rebuilds the record from what is alive. Between those
 * two the record's Items stay empty, and entries that could not be restored are carried in
 * UnknownItems. Teardown leaves the channel and the saver before destroying the manager.
 */
#include "house/items/ItemsManagers.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/data/AssetManager.h"
#include "core/flow/GameRoot.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "house/items/BackyardItem.h"
#include "house/items/SaleObjectLink.h"
#include "house/items/UniqueIdComponent.h"
#include "house/records/RecordStore.h"

namespace game {

// Looked up on each use and null without a save manager; callers then skip registering or loading.
SceneComponentSaver* ItemsManagerBase::Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetSceneComponentSaver() : nullptr;
}

void ItemsManagerBase::Register() {
    // The flag keeps a second call from registering twice. Without a saver it stays false, so a
    // later call can still succeed.
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
}

void ItemsManagerBase::Unregister() {
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    // Cleared even when the saver is already gone, so that a later Register starts afresh.
    m_registered = false;
}

void ItemsManagerBase::MarkUnusable() {
    m_usable = false;
    // A change marked earlier is dropped too, so it does not ask for a save over the kept record.
    m_dirty = false;
    engine::Log::Error("Scene record " + SaveKey() +
                       " can't be used; it is kept as it is and never written over");
    ReportDamaged();
}

void ItemsManagerBase::ReportDamaged() {
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->ReportDamagedSave();
    }
}

template <class Traits>
void PlacedItemsManager<Traits>::Init() {
    // AddComfortAndValue evaluates this curve, so it has to be set before the first total is asked
    // for.
    m_duplicateCurve = ResponseCurve2VariantC(0.0f, 1.0f, 1.0f, 0.5f, -0.539f);
    GameEventsManager::Instance().Subscribe(Traits::kChannel, this);
    Register();
}

template <class Traits>
void PlacedItemsManager<Traits>::Load() {
    SceneComponentSaver* saver = Saver();
    if (saver == nullptr) {
        return;
    }
    StoredRecord<typename Traits::ListModel> stored =
        LoadStoredRecord<typename Traits::ListModel>(*saver, *this);
    if (stored.status == RecordStatus::Absent) {
        // A location seen for the first time: its (empty) record is written at the next save.
        SetDirty(true);
        return;
    }
    if (stored.status == RecordStatus::Unreadable) {
        MarkUnusable();
        return;
    }
    // A damaged record that could still be read is loaded all the same; the damage is only
    // reported.
    if (stored.Damaged()) {
        ReportDamaged();
    }
    m_record = std::move(stored.record);
    const IItemRoomFinder* house = engine::CurrentService<IItemRoomFinder>();
    auto& records = m_record->Items;
    // Copies of the entries that can't be made, gathered apart because the list being walked is
    // cleared afterwards.
    std::vector<std::decay_t<decltype(records.front())>> unplaced;
    for (const auto& record : records) {
        const std::string& prefab = record.Item->PrefabsProperties().Prefab;
        engine::SceneObject* object = AssetManager::InstantiateResource(prefab, nullptr);
        Item* item = object != nullptr ? object->GetComponent<Item>() : nullptr;
        if (item == nullptr) {
            // Kept in the record for a later game that can make it.
            engine::Log::Error("Can't restore " + record.Item.StoredName() + " of " + SaveKey() +
                               ": resource object \"" + prefab +
                               "\" is missing or is not that kind of item; its record is kept");
            if (object != nullptr) {
                GetRuntime().Destroy(object);
            }
            unplaced.push_back(record);
            continue;
        }
        // An item without a room id, or loaded while no house service exists, gets no room but is
        // still restored and listed.
        IItemRoom* room = record.ParentRoomId.empty() || house == nullptr
                              ? nullptr
                              : house->FindRoom(record.ParentRoomId);
        item->Load(record, room);
        AddItem(item);
    }
    // The live items now stand for the restored entries, and Serialize writes them back from
    // there. The rest go in front of the entries already unknown: of five records with two
    // failures, three become live items and two move to UnknownItems.
    records.clear();
    m_record->UnknownItems.insert(m_record->UnknownItems.begin(), unplaced.begin(), unplaced.end());
}

template <class Traits>
void PlacedItemsManager<Traits>::Teardown() {
    // Events and saving are cut off first, so neither the channel nor the saver is left with a
    // manager that is being destroyed.
    GameEventsManager::Instance().Unsubscribe(Traits::kChannel, this);
    Unregister();
    GetRuntime().Destroy(&Object());
}

template <class Traits>
void PlacedItemsManager<Traits>::AddItem(Item* item) {
    if (item == nullptr) {
        return;
    }
    // An item may come both from Load and from a placed message. Listed twice, it would be saved
    // and counted twice.
    const auto held = std::find_if(m_items.begin(), m_items.end(),
                                   [item](const auto& handle) { return handle.SameAs(item); });
    if (held == m_items.end()) {
        m_items.emplace_back(item);
    }
}

template <class Traits>
void PlacedItemsManager<Traits>::RemoveItem(Item* item) {
    std::erase_if(m_items, [item](const auto& handle) { return handle.SameAs(item); });
}

// Destroyed items are skipped but their handles stay in m_items, so the result can be shorter than
// the list. The order is kept.
template <class Traits>
std::vector<typename Traits::Item*> PlacedItemsManager<Traits>::Items() const {
    std::vector<Item*> live;
    for (const engine::Handle<Item>& handle : m_items) {
        if (Item* item = handle.Get()) {
            live.push_back(item);
        }
    }
    return live;
}

template <class Traits>
std::string PlacedItemsManager<Traits>::Serialize() {
    if (!m_record) {
        m_record.emplace();
    }
    // Only Items is rebuilt. UnknownItems stays in the record as Load left it, so entries that
    // could not be restored are not lost by saving.
    m_record->Items.clear();
    for (Item* item : Items()) {
        m_record->Items.push_back(item->Record());
    }
    return RecordText(*m_record);
}

template <class Traits>
void PlacedItemsManager<Traits>::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != Traits::kChannel) {
        return;
    }
    // A message on this channel that is not of the kind's own type fails the cast and leaves the
    // list alone, but still marks the record dirty below, as do update types other than these two.
    if (const auto* update = dynamic_cast<const typename Traits::Message*>(&message)) {
        Item* item = Traits::Controller(*update);
        // Placed is 0 and Removed 1 in every kind's update type.
        if (static_cast<int>(update->UpdateType) == 0) {
            AddItem(item);
        } else if (static_cast<int>(update->UpdateType) == 1) {
            RemoveItem(item);
        }
    }
    SetDirty(true);
}

// Adds to the caller's totals without resetting them, so one pair of variables can be passed
// through several managers. The value counts each copy in full, whereas comfort is added once per
// template, scaled by the number of copies.
template <class Traits>
void PlacedItemsManager<Traits>::AddComfortAndValue(float& comfort, int& value) const {
    std::vector<std::pair<const ItemBase*, int>> counts;
    for (const Item* item : Items()) {
        const ItemBase& main = item->MainItem();
        value += main.BaseProperties().ShopPrice.Value();
        // Copies are grouped by the address of their template, so they count as one kind only
        // while MainItem refers to the same object for each.
        const auto counted = std::find_if(counts.begin(), counts.end(), [&main](const auto& entry) {
            return entry.first == &main;
        });
        if (counted != counts.end()) {
            ++counted->second;
        } else {
            counts.emplace_back(&main, 1);
        }
    }
    for (const auto& [item, count] : counts) {
        // Maps 1 to 10 copies onto 0 to 1: one copy gives 0, four give 3/9 or about 0.33, and ten
        // or more give 1.
        const float x = static_cast<float>(std::clamp(count, 1, 10) - 1) / 9.0f;
        comfort += m_duplicateCurve.Evaluate(x) * item->BaseProperties().ComfortCoefficient;
    }
}

template <class Traits>
int PlacedItemsManager<Traits>::CountInRoom(const ItemBase& item, std::string_view roomId) const {
    int count = 0;
    for (const Item* placed : Items()) {
        const IItemRoom* room = placed->ParentRoomController();
        // The comparison adds 0 or 1. An item without a room fails the first test and is not
        // counted.
        count +=
            room != nullptr && room->UniqueId() == roomId && placed->MainItem().IsSameItem(item);
    }
    return count;
}

// The member bodies are defined here and not in the header, so each kind of manager needs its
// instantiation in this place or its users won't link.
template class PlacedItemsManager<FurnitureManagerTraits>;
template class PlacedItemsManager<WallFurnitureManagerTraits>;
template class PlacedItemsManager<CeilingManagerTraits>;
template class PlacedItemsManager<SurfacePlacingManagerTraits>;

// Collects the slots that are active and enabled at this moment. One that appears or is enabled
// later is not managed until Init runs again, which starts from an empty list.
void InteriorPlacerItemsManager::Init() {
    m_placers.clear();
    for (InteriorPlacer* placer : GetRuntime().FindObjectsOfType<InteriorPlacer>()) {
        if (placer->IsActiveAndEnabled()) {
            m_placers.emplace_back(placer);
        }
    }
    GameEventsManager::Instance().Subscribe(GameEventChannel::InteriorPlacerUpdateEvents, this);
    Register();
}

std::vector<InteriorPlacer*> InteriorPlacerItemsManager::Placers() const {
    std::vector<InteriorPlacer*> live;
    for (const engine::Handle<InteriorPlacer>& handle : m_placers) {
        if (InteriorPlacer* placer = handle.Get()) {
            live.push_back(placer);
        }
    }
    return live;
}

void InteriorPlacerItemsManager::Load() {
    SceneComponentSaver* saver = Saver();
    std::optional<StoredRecord<InteriorPlacerItemsSaveModel>> stored;
    if (saver != nullptr) {
        stored = LoadStoredRecord<InteriorPlacerItemsSaveModel>(*saver, *this);
    }
    if (stored && stored->status == RecordStatus::Unreadable) {
        MarkUnusable();
    }
    if (stored && stored->status == RecordStatus::Absent) {
        SetDirty(true);
    }
    // Without a usable record, or without a saver, the slots still have to be Reset, because that
    // is what subscribes them and switches their triggers off.
    if (!stored || stored->status != RecordStatus::Read) {
        for (InteriorPlacer* placer : Placers()) {
            placer->Reset();
        }
        return;
    }
    if (stored->Damaged()) {
        ReportDamaged();
    }
    m_record = std::move(stored->record);
    // A later record of the same slot replaces an earlier one.
    std::map<std::string, const InteriorPlacerItemSaveModel*, std::less<>> byId;
    for (const InteriorPlacerItemSaveModel& record : m_record->Items) {
        byId[record.PlacerUniqueId] = &record;
    }
    for (InteriorPlacer* placer : Placers()) {
        const auto found = byId.find(placer->UniqueId());
        if (found != byId.end()) {
            placer->Load(*found->second);
            // Taken out once used, so what remains in the map has no slot here. With records A, B
            // and C and slots A and B, C is left over. A second slot with an id already used finds
            // nothing and is Reset.
            byId.erase(found);
        } else {
            placer->Reset();
        }
    }
    // Records of slots this scene does not have are kept for the next save.
    for (const auto& [id, record] : byId) {
        m_record->UnknownItems.push_back(*record);
    }
    // Cleared last, because the map's pointers lead into this list and are still read by the loop
    // above.
    m_record->Items.clear();
}

void InteriorPlacerItemsManager::Teardown() {
    GameEventsManager::Instance().Unsubscribe(GameEventChannel::InteriorPlacerUpdateEvents, this);
    const std::vector<InteriorPlacer*> placers = Placers();
    // The slots subscribed themselves in Reset or Load, so they are taken off the channel one by
    // one, the last in the list first.
    for (auto placer = placers.rbegin(); placer != placers.rend(); ++placer) {
        (*placer)->Unsubscribe();
    }
    Unregister();
    GetRuntime().Destroy(&Object());
}

std::string InteriorPlacerItemsManager::Serialize() {
    if (!m_record) {
        m_record.emplace();
    }
    m_record->Items.clear();
    // Empty slots write a record too, so each live slot has one entry in the saved list.
    for (InteriorPlacer* placer : Placers()) {
        m_record->Items.push_back(placer->Record());
    }
    return RecordText(*m_record);
}

void InteriorPlacerItemsManager::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::InteriorPlacerUpdateEvents) {
        return;
    }
    // The selection mode messages share this channel but change nothing that is saved, so they
    // must not mark the record dirty.
    if (message.Is("placed_object") || message.Is("removed_object") ||
        message.Is("room_initialized")) {
        SetDirty(true);
    }
}

// Unlike the other managers, no curve lowers the comfort of duplicates: two windows with a
// coefficient of 3 add 6. Empty slots add nothing.
void InteriorPlacerItemsManager::AddComfortAndValue(float& comfort, int& value) const {
    for (const InteriorPlacer* placer : Placers()) {
        const ItemBase& item = placer->PlacedItem();
        if (!item.IsNull()) {
            value += item.BaseProperties().ShopPrice.Value();
            comfort += item.BaseProperties().ComfortCoefficient;
        }
    }
}

int InteriorPlacerItemsManager::CountInRoom(const ItemBase& item, std::string_view roomId) const {
    int count = 0;
    for (const InteriorPlacer* placer : Placers()) {
        const IItemRoom* room = placer->ParentRoom();
        count +=
            room != nullptr && room->UniqueId() == roomId && placer->PlacedItem().IsSameItem(item);
    }
    return count;
}

std::string CurrentLocationName() {
    const GameRoot* root = GameRoot::Instance();
    const GameLocationData* location = root != nullptr ? root->CurrentLocation() : nullptr;
    return location != nullptr ? location->Name() : std::string();
}

// Covers the slot components as well, through RegisterInteriorPlacerComponents, so they need no
// separate call.
void RegisterItemComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<FurnitureItemPlacedController>("FurnitureItemPlacedController");
    ComponentRegistry::Register<WallFurnitureItemPlacedController>(
        "WallFurnitureItemPlacedController");
    ComponentRegistry::Register<CeilingItemPlacedController>("CeilingItemPlacedController");
    ComponentRegistry::Register<SurfacePlacingItemPlacedController>(
        "SurfacePlacingItemPlacedController");
    ComponentRegistry::Register<BackyardItemPlacedController>("BackyardItemPlacedController");
    ComponentRegistry::Register<SaleObjectLink>("SaleObjectLink");
    RegisterInteriorPlacerComponents();
    ComponentRegistry::Register<FurnitureItemsManager>("FurnitureItemsManager");
    ComponentRegistry::Register<WallFurnitureItemsManager>("WallFurnitureItemsManager");
    ComponentRegistry::Register<CeilingItemsManager>("CeilingItemsManager");
    ComponentRegistry::Register<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
    ComponentRegistry::Register<SurfacePlacingItemsManager>("SurfacePlacingItemsManager");
}

}  // namespace game
