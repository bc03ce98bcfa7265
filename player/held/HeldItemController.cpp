/*
 * Runs the life of a held item kind: set up once, then activated with an item, ticked and
 * deactivated. Init builds the state machine and lets the kind add its states; events and ticks
 * then go to the machine's current state. m_active tells whether the kind is still selected, and
 * is tested again after calls that may deactivate it. Tool views are borrowed from the level's
 * pool, or created when it has none that fits, and handed back under the same name.
 */
#include "player/held/HeldItemController.h"

#include "core/data/AssetManager.h"
#include "core/flow/ObjectPoolController.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "house/previews/ToolController.h"
#include "player/view/PlayerView.h"

namespace game {

namespace {

// Reset leaves the switch and uses the plain instantiation below.
engine::SceneObject* Instantiate(const std::string& resourceName, engine::Transform* parent,
                                 ToolViewPlacement placement) {
    switch (placement) {
        case ToolViewPlacement::KeepPosition:
            return AssetManager::InstantiateKeepPosition(resourceName, parent);
        case ToolViewPlacement::KeepPose:
            return AssetManager::InstantiateKeepPose(resourceName, parent);
        case ToolViewPlacement::Reset:
            break;
    }
    return AssetManager::InstantiateResource(resourceName, parent);
}

}  // namespace

HeldItemController::HeldItemController() : m_item(InventoryItem::Null()) {}

HeldItemController::~HeldItemController() = default;

void HeldItemController::Init(HeldItemView& view, PlayerView* player, ObjectPoolController* pool) {
    m_view.Reset(&view);
    m_pool = pool;
    m_player.Reset(player);
    // The machine must exist before OnInit, where kinds build states bound to it.
    m_machine = std::make_unique<HeldItemStateMachine>();
    m_item = InventoryItem::Null();
    OnInit();
}

void HeldItemController::Activate(InventoryItemPtr item) {
    if (!IsInitialized()) {
        engine::Log::Error("A held item kind without a view can't be activated");
        return;
    }
    // A missing item is replaced by the null item, so m_item always holds an object to ask.
    m_item = item != nullptr ? std::move(item) : InventoryItem::Null();
    // Set before OnActivate, so that a Deactivate made inside it can clear the flag and be noticed
    // afterwards. Leave then runs twice, so a kind's OnDeactivate has to bear a second call.
    m_active = true;
    if (HeldItemView* view = m_view.Get()) {
        view->Object().SetActive(true);
    }
    OnActivate();
    // Deactivated from inside its own activation (a selection made while it set itself up):
    // leave again, so that nothing set up after that point outlives the activation.
    if (!m_active) {
        Leave();
    }
}

void HeldItemController::Deactivate() {
    if (!IsInitialized()) {
        return;
    }
    // Cleared before leaving, so a Tick or Activate still running further up the call stack sees
    // that the kind was put away.
    m_active = false;
    Leave();
}

void HeldItemController::Leave() {
    // The state is left first, while the item is still set and the view still shown, so its exit
    // can work with both.
    m_machine->ChangeState(m_machine->DefaultState());
    OnDeactivate();
    if (HeldItemView* view = m_view.Get()) {
        view->Object().SetActive(false);
    }
    m_item = InventoryItem::Null();
}

void HeldItemController::Tick(float dt) {
    if (!IsInitialized()) {
        return;
    }
    m_machine->CurrentState().Update(dt);
    // The state may have put the item away (a selection raised from its update).
    if (m_active) {
        OnUpdate(dt);
    }
}

void HeldItemController::SubscribePlayerEvents() {
    GameEventsManager::Instance().Subscribe(GameEventChannel::PlayerEvents, this);
    m_subscribed = true;
}

void HeldItemController::UnsubscribePlayerEvents() {
    // The flag lets kinds unsubscribe on both deactivation and disposal without tracking which
    // came first.
    if (m_subscribed) {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::PlayerEvents, this);
        m_subscribed = false;
    }
}

void HeldItemController::PassToState(const GameEventMessage& message, const std::any& data) {
    if (IsInitialized()) {
        // A message without a name arrives as an empty string, which matches no named command.
        m_machine->CurrentState().OnMessage(message.MessageName.value_or(std::string()), data);
    }
}

// Tries the pool first and creates a view only when that yields none of the right kind. The result
// is nullptr when the resource can't be instantiated or carries no such view, so callers must
// check it.
ToolController* HeldItemController::TakeToolViewWith(const std::string& poolName,
                                                     const std::string& resourceName,
                                                     ToolViewPlacement placement,
                                                     bool startAsPooled, FindView find,
                                                     IsKind isKind) {
    if (m_pool != nullptr) {
        if (IPoolable* pooled = m_pool->Take(poolName)) {
            auto* tool = dynamic_cast<ToolController*>(pooled);
            if (tool != nullptr && isKind(*tool)) {
                return tool;
            }
            engine::Log::Warning("Pooled object is not the tool view of its kind: " + poolName);
            // The wrong object goes back to its pool, and a fresh view is created below instead.
            m_pool->Return(poolName, pooled, false);
        }
    }
    HeldItemView* view = m_view.Get();
    engine::Transform* parent = view != nullptr ? &view->WeaponPlacer()->GetTransform() : nullptr;
    engine::SceneObject* object = Instantiate(resourceName, parent, placement);
    if (object == nullptr) {
        return nullptr;
    }
    ToolController* tool = find(*object);
    if (tool == nullptr) {
        engine::Log::Error(resourceName + " has no tool view of its kind");
        // Destroyed at once, or the useless object would stay in the hand with nobody holding it.
        object->GetRuntime().Destroy(object);
        return nullptr;
    }
    tool->Init();
    if (startAsPooled) {
        // Puts a fresh view through the same start as a reused one. SurfaceFinishToolController,
        // for one, reads its work status there.
        tool->OnTakenFromPool();
    }
    return tool;
}

void HeldItemController::ReleaseToolView(const std::string& poolName, ToolController* view) const {
    if (view == nullptr) {
        return;
    }
    if (m_pool != nullptr) {
        // Views created fresh also end up here, which is how the pool gets its stock. The name
        // must match the one used for taking, or a later take would not find the view.
        m_pool->Return(poolName, view, false);
    } else {
        // Without a level's pool nothing would find it again.
        view->GetRuntime().Destroy(&view->Object());
    }
}

}  // namespace game
