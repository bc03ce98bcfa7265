/*
 * Carries a movable item through set-up, hold-to-move and the return to rest. Material paths read
 * from the fields wait until Awake turns them into renderer links, and SetUp must cache those
 * links' materials before a move tints them. Entering move mode records every object's layer, and
 * leaving it uses that record and the cached materials to undo the change.
 */
#include "house/items/MovablePlacedItem.h"

#include <cmath>
#include <functional>

#include "core/events/GameEvents.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Rendering.h"

namespace game {

namespace {

// The object and every object below it, depth first, the object itself first.
void ForEachInHierarchy(engine::SceneObject& root,
                        const std::function<void(engine::SceneObject&)>& visit) {
    visit(root);
    engine::Transform& transform = root.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        if (engine::Transform* child = transform.GetChild(i)) {
            ForEachInHierarchy(child->Object(), visit);
        }
    }
}

}  // namespace

void MovablePlacedItem::ReadFields(const engine::Json& fields) {
    // Cleared first, so reading the fields again replaces the list instead of doubling it.
    m_materialPaths.clear();
    for (const engine::Json& entry : JsonExtensions::GetArray(fields, "MaterialsToColor")) {
        m_materialPaths.emplace_back(JsonExtensions::GetString(entry, "Renderer", ""),
                                     JsonExtensions::GetInt(entry, "Index", 0));
    }
}

void MovablePlacedItem::Awake() {
    // Renderers are named by their path from the item's own object.
    for (const auto& [path, index] : m_materialPaths) {
        engine::Transform* found = path.empty() ? &GetTransform() : GetTransform().Find(path);
        MaterialLink link;
        link.Renderer.Reset(found != nullptr ? found->Object().GetComponent<engine::MeshRenderer>()
                                             : nullptr);
        link.Index = index;
        if (!link.Renderer) {
            // A path that leads to no renderer costs only its own tint; the other links are still
            // made.
            engine::Log::Warning("No renderer at \"" + path + "\" to tint on " + Name());
            continue;
        }
        MaterialsToColor.push_back(std::move(link));
    }
    // The paths are used up here, so a repeated Awake adds no duplicate links.
    m_materialPaths.clear();
}

void MovablePlacedItem::SetUp() {
    for (MaterialLink& link : MaterialsToColor) {
        link.CacheSharedMaterial();
    }
    CollectAddOns();
}

void MovablePlacedItem::SetPose(const engine::Vector3& position,
                                const engine::Vector3& eulerAngles) {
    GetTransform().SetPosition(position);
    GetTransform().SetEulerAngles(eulerAngles);
}

InteractionToolFlags MovablePlacedItem::InteractiveType() const {
    return m_moveMode ? InteractionTool::NotInteractable : InteractionTool::Hands;
}

std::string MovablePlacedItem::GetHint(InteractionToolFlags) const {
    return "ui-hint_move_item";
}

void MovablePlacedItem::BeginInteract(float, InteractionToolFlags, const ItemBase*) {
    m_holdTimer = kHoldTime;
}

float MovablePlacedItem::UpdateInteract(float dt) {
    m_holdTimer -= dt;
    // With 0.25 s held, the timer is at 0.75 and the result is 0.25. The 1.0f matches kHoldTime,
    // which makes progress start at 0.
    return 1.0f - m_holdTimer;
}

void MovablePlacedItem::CompleteInteract() {
    // Layers are recorded only on entry. A second call during a move would otherwise record
    // kMoveLayer as each object's own layer, and ExitMoveMode could not bring the real ones back.
    // The tint and the message below still go out again.
    if (!m_moveMode) {
        m_moveMode = true;
        m_movedLayers.clear();
        ForEachInHierarchy(Object(), [this](engine::SceneObject& object) {
            // The layer must be read before SetLayer overwrites it.
            m_movedLayers.emplace_back(&object, object.Layer());
            object.SetLayer(kMoveLayer);
        });
    }
    for (MaterialLink& link : MaterialsToColor) {
        if (const auto material = link.GetMaterial()) {
            material->SetMainColor(MoveTint);
        }
    }
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::CustomItemControllerEvents,
        GameEventMessage(GameEventChannel::CustomItemControllerEvents, std::string(MoveMessage()),
                         this));
}

void MovablePlacedItem::ExitMoveMode() {
    if (!m_moveMode) {
        return;
    }
    // Cleared before the restoring starts, so a nested call returns at the check above.
    m_moveMode = false;
    // Every object takes back its own layer; objects destroyed meanwhile are skipped.
    for (const auto& [object, layer] : m_movedLayers) {
        if (engine::SceneObject* live = object.Get()) {
            live->SetLayer(layer);
        }
    }
    m_movedLayers.clear();
    for (MaterialLink& link : MaterialsToColor) {
        link.RestoreSharedMaterial();
    }
}

int MovablePlacedItem::Price() const {
    if (m_isFree || m_mainItem->IsNull()) {
        return 0;
    }
    const float price =
        static_cast<float>(m_mainItem->BaseProperties().ShopPrice.Value()) * kSalePriceFactor;
    // Rounds to the nearest whole number: a shop price of 12 gives 9.6 and so 10, where the cast
    // alone would cut it to 9.
    return static_cast<int>(std::nearbyint(price));
}

}  // namespace game
