/*
 * Places catalogue items through a preview that is borrowed from the object pool or built on
 * demand. Activation sets the controls mode, subscribes to player events, attaches the preview and
 * enters the placing state; deactivation unsubscribes and gives the preview back. In between,
 * OnGameEvent forwards messages to the state, which turns the preview or calls ConfirmPlacement.
 * HeldPreview remembers the resource name with the preview, so that Release parks it under the
 * name it was taken by. The movers use the same HeldPreview.
 */
#include "player/placing/PlacingHeldItems.h"

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "core/flow/ObjectPoolController.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "player/placing/MovingHeldItems.h"

namespace game {

namespace {

void SendInventoryEvent(const char* name) {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::InventoryEvents,
        GameEventMessage(GameEventChannel::InventoryEvents, name));
}

void SendPlacerEvent(const char* name, EventPayload data) {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::InteriorPlacerUpdateEvents,
        GameEventMessage(GameEventChannel::InteriorPlacerUpdateEvents, name, std::move(data)));
}

}  // namespace

// --- HeldPreview ---

template <class Preview>
Preview* HeldPreview<Preview>::Attach(ObjectPoolController* pool, const std::string& resourceName) {
    // This has to come before the name changes: Release parks the old preview under m_poolName,
    // and with the new name already set it would land under the wrong resource.
    Release(pool);
    m_poolName = resourceName;
    if (pool != nullptr) {
        if (IPoolable* pooled = pool->Take(resourceName)) {
            if (auto* preview = dynamic_cast<Preview*>(pooled)) {
                m_preview.Reset(preview);
                return preview;
            }
            engine::Log::Warning("Pooled object is not the placement preview of its kind: " +
                                 resourceName);
            // The mismatched object goes back under the same name, and the code below builds a new
            // preview instead.
            pool->Return(resourceName, pooled, false);
        }
    }
    // The preview stands at the scene's top level, not in the hands.
    engine::SceneObject* object = AssetManager::InstantiateResource(resourceName, nullptr);
    if (object == nullptr) {
        engine::Log::Error("Can't make the placement preview " + resourceName);
        return nullptr;
    }
    auto* preview = object->GetComponent<Preview>();
    if (preview == nullptr) {
        engine::Log::Error(resourceName + " has no placement preview of its kind");
        // Nothing else holds the new object at this point, so it would stay in the scene if it
        // were not destroyed here.
        object->GetRuntime().Destroy(object);
        return nullptr;
    }
    // Only a newly built preview gets these two calls here; the pooled path above returns without
    // them.
    preview->Init();
    preview->OnTakenFromPool();
    m_preview.Reset(preview);
    return preview;
}

template <class Preview>
void HeldPreview<Preview>::Release(ObjectPoolController* pool) {
    Preview* preview = m_preview.Get();
    // The handle is cleared before the preview is given back, so Get already returns null during
    // Return or Destroy and a second Release finds nothing to do.
    m_preview.Reset();
    if (preview == nullptr) {
        return;
    }
    if (pool != nullptr) {
        pool->Return(m_poolName, preview, false);
    } else {
        // Without a level's pool nothing would find it again.
        preview->GetRuntime().Destroy(&preview->Object());
    }
}

// --- PlacingHeldItemState ---

template <class Traits>
void PlacingHeldItemState<Traits>::Update(float dt) {
    if (auto* preview = m_kind.Template()) {
        preview->Tick(dt);
    }
}

template <class Traits>
void PlacingHeldItemState<Traits>::OnMessage(const std::string& name, const std::any& data) {
    if (name == "StartUse") {
        m_kind.ConfirmPlacement();
        return;
    }
    // For kinds without rotation this block is discarded at compile time, so their preview class
    // need not have RotateStep or RotateFree.
    if constexpr (Traits::kRotates) {
        auto* preview = m_kind.Template();
        if (preview == nullptr) {
            return;
        }
        if (name == "RotateTemplate") {
            if (const bool* right = EventPayloadAs<bool>(data)) {
                preview->RotateStep(*right);
            }
        } else if (name == "RotateTemplateByAngle") {
            if (const float* degrees = EventPayloadAs<float>(data)) {
                preview->RotateFree(*degrees);
            }
        }
    }
}

// --- PlacementHeldItemController ---

template <class Traits>
void PlacementHeldItemController<Traits>::OnInit() {
    m_placing = std::make_unique<typename Traits::State>(*this);
}

template <class Traits>
void PlacementHeldItemController<Traits>::OnActivate() {
    SendPlayerControlsMode(Traits::kMode);
    // The held item is dereferenced without a check, so it must be set before activation.
    const ItemBase& item = HeldItem()->Item();
    if constexpr (Traits::kPlacerMode) {
        SendPlacerEvent("selected_placer_mode", item.PlacerProperties().PlacerType);
    }
    // A selection made while the slots heard of the placer mode has already moved on.
    if (!IsActive()) {
        // Going on would subscribe and attach a preview for a kind that is no longer active, after
        // its deactivation has already run.
        return;
    }
    SubscribePlayerEvents();
    if (Preview* preview =
            m_preview.Attach(ObjectPool(), item.PrefabsProperties().TemplatePrefab)) {
        preview->SetItem(&item);
    }
    StateMachine().ChangeState(*m_placing);
}

template <class Traits>
void PlacementHeldItemController<Traits>::OnDeactivate() {
    if constexpr (Traits::kPlacerMode) {
        SendPlacerEvent("deselected_placer_mode", {});
    }
    UnsubscribePlayerEvents();
    m_preview.Release(ObjectPool());
}

template <class Traits>
void PlacementHeldItemController<Traits>::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::PlayerEvents) {
        return;
    }
    // Placer kinds get the message name without its data. Nothing is lost, because the one kind
    // with kPlacerMode has kRotates false and its state reads no payload.
    PassToState(message, Traits::kPlacerMode ? std::any() : message.CustomData);
}

template <class Traits>
void PlacementHeldItemController<Traits>::ConfirmPlacement() {
    Preview* preview = m_preview.Get();
    if (preview == nullptr) {
        return;
    }
    // The return type of Confirm decides at compile time: only a preview that answers with a bool
    // can lead to OnPlaced, and only when the answer is true.
    if constexpr (std::is_same_v<decltype(preview->Confirm()), bool>) {
        if (preview->Confirm()) {
            // OnPlaced may empty the hands and so release the preview, which is why the pointer is
            // not used after this call.
            OnPlaced();
        }
    } else {
        preview->Confirm();
    }
}

void FurnitureHeldItemController::OnPlaced() {
    const ItemFurnitureProperties& furniture = HeldItem()->Item().FurnitureProperties();
    // Both flags must be set: with SinglePlace true but Initialized false, the item stays in the
    // hands.
    if (furniture.Initialized && furniture.SinglePlace) {
        SendInventoryEvent("SelectEmptyHands");
    }
}

// The movers call Attach and Release too, but the bodies are only here, so their preview classes
// depend on these lines to link.
template class HeldPreview<FurnitureItemPlacementTemplate>;
template class HeldPreview<WallFurnitureItemPlacementTemplate>;
template class HeldPreview<InteriorPlacerItemPlacementTemplate>;
template class HeldPreview<CeilingItemPlacementTemplate>;
template class HeldPreview<SurfacePlacingItemPlacementTemplate>;
template class HeldPreview<BackyardItemPlacementTemplate>;

template class PlacingHeldItemState<FurniturePlacementTraits>;
template class PlacingHeldItemState<WallFurniturePlacementTraits>;
template class PlacingHeldItemState<InteriorPlacerPlacementTraits>;
template class PlacingHeldItemState<CeilingPlacementTraits>;
template class PlacingHeldItemState<SurfacePlacingPlacementTraits>;
template class PlacingHeldItemState<BackyardPlacementTraits>;

template class PlacementHeldItemController<FurniturePlacementTraits>;
template class PlacementHeldItemController<WallFurniturePlacementTraits>;
template class PlacementHeldItemController<InteriorPlacerPlacementTraits>;
template class PlacementHeldItemController<CeilingPlacementTraits>;
template class PlacementHeldItemController<SurfacePlacingPlacementTraits>;
template class PlacementHeldItemController<BackyardPlacementTraits>;

}  // namespace game
