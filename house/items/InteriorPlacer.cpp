/*
 * Keeps at most one item in a slot and switches the slot's trigger and hidden objects to match.
 * Filling makes the item's prefab a child of the slot, and the two then refer to each other
 * through handles. Selling goes the other way: the item sends an event, and the slot that finds
 * its own item in the payload lets go of it. Awake has to run before Reset or Load, which use the
 * collider and id it looks up, and both of those end by subscribing the slot to the channel.
 */
#include "house/items/InteriorPlacer.h"

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/items/UniqueIdComponent.h"

namespace game {

namespace {

constexpr GameEventChannel kChannel = GameEventChannel::InteriorPlacerUpdateEvents;

}  // namespace

void InteriorPlacerItemPlacedController::Init(InteriorPlacer* placer, const ItemBase& item,
                                              bool forWork) {
    m_placer.Reset(placer);
    // Only the address is kept, so the template has to outlive the placed item.
    m_item = &item;
    m_forWork = forWork;
}

int InteriorPlacerItemPlacedController::Price() const {
    if (m_forWork || m_item->IsNull()) {
        return 0;
    }
    // The cast drops the fraction: a shop price of 250 gives 187.5 and pays 187.
    return static_cast<int>(static_cast<float>(m_item->BaseProperties().ShopPrice.Value()) *
                            kSalePriceFactor);
}

bool InteriorPlacerItemPlacedController::Sell() {
    const InteriorPlacer* placer = Placer();
    // Taken before the first event, since its listeners may change the slot or its room before the
    // second event needs the id.
    const std::string roomId = RoomIdOf(placer != nullptr ? placer->ParentRoom() : nullptr);
    GameEventsManager& events = GameEventsManager::Instance();
    events.Dispatch(kChannel, GameEventMessage(kChannel, std::string("removed_object"), this));
    events.Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::HouseEvents, std::string("ItemRemoved"), roomId));
    // A listener of the events above may have destroyed the object already.
    if (IsAlive()) {
        GetRuntime().Destroy(&Object());
    }
    return true;
}

void InteriorPlacer::ReadFields(const engine::Json& fields) {
    PlacerType = JsonExtensions::GetString(fields, "PlacerType", "");
    m_hidePaths = JsonExtensions::GetStringList(fields, "_objectsToHide");
}

void InteriorPlacer::Awake() {
    m_uniqueId.Reset(GetComponent<UniqueIdComponent>());
    m_collider.Reset(GetComponent<engine::Collider>());
    // Paths read by ReadFields wait until here to be resolved. One that is not found still adds an
    // empty handle, which UpdateHiddenObjects skips.
    for (const std::string& path : m_hidePaths) {
        engine::Transform* found = GetTransform().Root().Find(path);
        m_objectsToHide.emplace_back(found != nullptr ? &found->Object() : nullptr);
    }
    m_hidePaths.clear();
}

void InteriorPlacer::OnDestroy() {
    Unsubscribe();
}

void InteriorPlacer::SetObjectsToHide(std::vector<engine::SceneObject*> objects) {
    m_objectsToHide.clear();
    for (engine::SceneObject* object : objects) {
        m_objectsToHide.emplace_back(object);
    }
}

std::string InteriorPlacer::UniqueId() const {
    const UniqueIdComponent* id = m_uniqueId.Get();
    return id != nullptr ? id->UniqueId : std::string();
}

void InteriorPlacer::SetTrigger(bool enabled) {
    if (engine::Collider* collider = m_collider.Get()) {
        collider->SetEnabled(enabled);
    }
}

// The common last step of Reset and Load. The collider becomes a trigger but stays switched off
// until a "selected_placer_mode" message for this kind arrives, so the slot has to be subscribed
// here.
void InteriorPlacer::PrepareSlot() {
    if (engine::Collider* collider = m_collider.Get()) {
        collider->SetIsTrigger(true);
    }
    GameEventsManager::Instance().Subscribe(kChannel, this);
    SetTrigger(false);
}

void InteriorPlacer::Reset() {
    // Drops the handle only: an object it pointed to is not destroyed, and the hidden objects keep
    // their state.
    m_placed.Reset();
    m_placedItemForWork = false;
    PrepareSlot();
}

void InteriorPlacer::Load(const InteriorPlacerItemSaveModel& record) {
    m_saveModel = record;
    const ItemBase& item = ItemTemplatesProvider::Instance().GetItem(record.PlacedItemName);
    m_unknownName.clear();
    // The null template can mean two things. An empty name or the null template's own name is a
    // slot saved as empty; another name is an item the catalogue lacks, and only that one is
    // remembered.
    if (item.IsNull() && !record.PlacedItemName.empty() &&
        record.PlacedItemName != ItemBase::NullTemplate().Name()) {
        m_unknownName = record.PlacedItemName;
    }
    // A slot restored from its record takes its own for-work flag even when it stays empty.
    m_placedItemForWork = record.PlacedItemForWork;
    PlaceItem(item, record.PlacedItemForWork, false);
    PrepareSlot();
}

bool InteriorPlacer::PlaceItem(const ItemBase& item, bool forWork, bool announce) {
    if (item.IsNull()) {
        return false;
    }
    if (!IsEmpty()) {
        engine::Log::Warning("Slot " + UniqueId() + " already holds " + PlacedItem().Name() + "; " +
                             item.Name() + " is not placed");
        return false;
    }
    const std::string& prefab = item.PrefabsProperties().Prefab;
    engine::SceneObject* object =
        AssetManager::InstantiateWithReset(prefab, &GetTransform(), false);
    auto* placed =
        object != nullptr ? object->GetComponent<InteriorPlacerItemPlacedController>() : nullptr;
    if (placed == nullptr) {
        engine::Log::Error("Can't place " + item.Name() + " in slot " + UniqueId() +
                           ": resource object \"" + prefab +
                           "\" is missing or has no InteriorPlacerItemPlacedController");
        // An object without the controller has still been created under the slot, so it is
        // destroyed before giving up.
        if (object != nullptr) {
            GetRuntime().Destroy(object);
        }
        return false;
    }
    object->GetTransform().SetLocalPosition({0, 0, 0});
    object->GetTransform().SetLocalEulerAngles({0, 0, 0});
    // The slot's state changes only from here on, after the last check that can refuse, so a
    // failed call leaves the flag, the handle and the remembered name as they were.
    m_placedItemForWork = forWork;
    m_placed.Reset(placed);
    m_unknownName.clear();
    placed->Init(this, item, forWork);
    // Announced after the slot is filled, so listeners that ask it get the new item. The payload
    // is the template, while "removed_object" carries the controller.
    if (announce) {
        GameEventsManager& events = GameEventsManager::Instance();
        events.Dispatch(kChannel, GameEventMessage(kChannel, std::string("placed_object"), &item));
        if (const IItemRoom* room = ParentRoom()) {
            events.Dispatch(GameEventChannel::HouseEvents,
                            GameEventMessage(GameEventChannel::HouseEvents,
                                             std::string("ItemPlacedInRoom"), room->UniqueId()));
        }
    }
    // The selection mode may still be on after placing, so a filled slot has to stop being a
    // target by itself.
    SetTrigger(false);
    UpdateHiddenObjects();
    return true;
}

InteriorPlacerItemSaveModel& InteriorPlacer::Record() {
    if (!m_saveModel) {
        m_saveModel.emplace();
        m_saveModel->PlacerUniqueId = UniqueId();
    }
    // The standing item comes first, then the name remembered by Load, then the null template's
    // name. Since PlaceItem clears the remembered name, a slot filled and later emptied is written
    // as empty and the old name does not return.
    if (!IsEmpty()) {
        m_saveModel->PlacedItemName = PlacedItem().Name();
    } else if (!m_unknownName.empty()) {
        m_saveModel->PlacedItemName = m_unknownName;
    } else {
        m_saveModel->PlacedItemName = ItemBase::NullTemplate().Name();
    }
    m_saveModel->PlacedItemForWork = m_placedItemForWork;
    return *m_saveModel;
}

bool InteriorPlacer::Accepts(const ItemBase& item) const {
    return !item.IsNull() && item.PlacerProperties().Initialized &&
           item.PlacerProperties().PlacerType == PlacerType;
}

const ItemBase& InteriorPlacer::PlacedItem() const {
    const InteriorPlacerItemPlacedController* placed = m_placed.Get();
    return placed != nullptr ? placed->Item() : ItemBase::NullTemplate();
}

void InteriorPlacer::Unsubscribe() {
    GameEventsManager::Instance().Unsubscribe(kChannel, this);
}

void InteriorPlacer::UpdateHiddenObjects() {
    const bool empty = IsEmpty();
    for (const engine::Handle<engine::SceneObject>& object : m_objectsToHide) {
        if (engine::SceneObject* live = object.Get()) {
            live->SetActive(empty);
        }
    }
}

void InteriorPlacer::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != kChannel) {
        return;
    }
    if (message.Is("selected_placer_mode")) {
        const std::string* type = EventPayloadAs<std::string>(message.CustomData);
        // Each subscribed slot hears this message, so it picks itself out by kind. A filled slot
        // stays off.
        if (type != nullptr && *type == PlacerType && IsEmpty()) {
            SetTrigger(true);
        }
    } else if (message.Is("deselected_placer_mode")) {
        SetTrigger(false);
    } else if (message.Is("removed_object")) {
        auto* const* removed =
            EventPayloadAs<InteriorPlacerItemPlacedController*>(message.CustomData);
        // The pointer comparison finds the one slot that held the item. IsEmpty is tested as well,
        // so a null payload can't match a slot whose handle is null. The trigger stays off until
        // the next "selected_placer_mode".
        if (removed != nullptr && !IsEmpty() && m_placed.Get() == *removed) {
            m_placed.Reset();
            UpdateHiddenObjects();
        }
    }
}

void RegisterInteriorPlacerComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<InteriorPlacer>("InteriorPlacer");
    ComponentRegistry::Register<InteriorPlacerItemPlacedController>(
        "InteriorPlacerItemPlacedController");
    ComponentRegistry::Register<UniqueIdComponent>("UniqueIdComponent");
}

}  // namespace game
