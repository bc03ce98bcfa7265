/*
 * Moves an already placed item by letting a placement preview follow the aim in its stead.
 * SetMovedItem has to run before activation, because OnActivate reads the handle it fills,
 * attaches a preview and starts the move with BeginMove. Player events then pass through
 * OnGameEvent to the placing state, which turns or confirms the preview. Both the item and the
 * preview are looked up through handles at each use, since either may be destroyed during the
 * move.
 */
#include "player/placing/MovingHeldItems.h"

#include "core/data/ItemTemplates.h"
#include "engine/Log.h"
#include "house/items/MovablePlacedItem.h"

namespace game {

namespace {

// The side of a placed item that the previews move: the item's controller itself, or a
// component on its object.
IPreviewPlacedItem* PreviewSideOf(MovablePlacedItem& item) {
    // The item's own class wins; a component is searched for only when the cast fails, and the
    // result is null when neither exists.
    if (auto* side = dynamic_cast<IPreviewPlacedItem*>(&item)) {
        return side;
    }
    return item.Object().GetComponent<IPreviewPlacedItem>();
}

}  // namespace

// --- MovingHeldItemState ---

template <class Traits>
void MovingHeldItemState<Traits>::Update(float dt) {
    if (auto* preview = m_kind.Template()) {
        preview->Tick(dt);
    }
}

template <class Traits>
void MovingHeldItemState<Traits>::OnMessage(const std::string& name, const std::any& data) {
    auto* preview = m_kind.Template();
    if (preview == nullptr) {
        return;
    }
    if (name == "StartUse") {
        // Only a move the preview took on: otherwise its Confirm would buy a new item.
        if (preview->IsMoving()) {
            preview->Confirm();
        }
    } else if (name == "RotateTemplate") {
        // A payload of another type gives null here, so the message is dropped and the preview
        // keeps its rotation.
        if (const bool* right = EventPayloadAs<bool>(data)) {
            preview->RotateStep(*right);
        }
    } else if (name == "RotateTemplateByAngle") {
        if (const float* degrees = EventPayloadAs<float>(data)) {
            preview->RotateFree(*degrees);
        }
    }
}

// --- MoverHeldItemController ---

template <class Traits>
bool MoverHeldItemController<Traits>::SetMovedItem(const EventPayload& data) {
    Placed* placed = nullptr;
    // The payload matches only the exact pointer type it was stored as, so the base and the
    // derived pointer need separate tests. A base pointer to an item of another family passes the
    // first test, but the cast then gives null and the call returns false.
    if (MovablePlacedItem* const* item = EventPayloadAs<MovablePlacedItem*>(data)) {
        placed = dynamic_cast<Placed*>(*item);
    } else if (Placed* const* own = EventPayloadAs<Placed*>(data)) {
        placed = *own;
    }
    if (placed == nullptr) {
        return false;
    }
    m_moved.Reset(placed);
    return true;
}

template <class Traits>
void MoverHeldItemController<Traits>::OnInit() {
    m_placing = std::make_unique<typename Traits::State>(*this);
}

template <class Traits>
void MoverHeldItemController<Traits>::OnActivate() {
    SendPlayerControlsMode(PlayerControlsMode::ConstructionItem);
    SubscribePlayerEvents();
    Placed* moved = m_moved.Get();
    if (moved == nullptr) {
        // The placing state is still entered below; without a preview it ignores ticks and
        // messages.
        engine::Log::Error("A mover was activated without an item to move");
    } else if (Preview* preview = m_preview.Attach(
                   ObjectPool(), moved->MainItem().PrefabsProperties().TemplatePrefab)) {
        if (IPreviewPlacedItem* side = PreviewSideOf(*moved)) {
            preview->BeginMove(*side);
        } else {
            engine::Log::Error(moved->Object().Name() + " can't be moved by its preview");
            preview->SetItem(&moved->MainItem());
        }
    }
    StateMachine().ChangeState(*m_placing);
}

template <class Traits>
void MoverHeldItemController<Traits>::OnDeactivate() {
    // Events stop first, so no "StartUse" can reach the preview while it is being given back.
    UnsubscribePlayerEvents();
    if (Placed* moved = m_moved.Get()) {
        moved->ExitMoveMode();
    }
    m_preview.Release(ObjectPool());
}

template <class Traits>
void MoverHeldItemController<Traits>::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType == GameEventChannel::PlayerEvents) {
        PassToState(message, message.CustomData);
    }
}

// The member bodies live in this file, so a new family needs its line in both lists or its mover
// won't link.
template class MovingHeldItemState<MoveFurnitureTraits>;
template class MovingHeldItemState<MoveWallFurnitureTraits>;
template class MovingHeldItemState<MoveCeilingTraits>;
template class MovingHeldItemState<MoveSurfacePlacingTraits>;
template class MovingHeldItemState<MoveBackyardTraits>;

template class MoverHeldItemController<MoveFurnitureTraits>;
template class MoverHeldItemController<MoveWallFurnitureTraits>;
template class MoverHeldItemController<MoveCeilingTraits>;
template class MoverHeldItemController<MoveSurfacePlacingTraits>;
template class MoverHeldItemController<MoveBackyardTraits>;

}  // namespace game
