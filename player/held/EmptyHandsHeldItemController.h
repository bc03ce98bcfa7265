#pragma once

#include <memory>

#include "engine/Handle.h"
#include "player/held/EmptyHandsToolController.h"
#include "player/held/HeldItemController.h"

namespace game {

class EmptyHandsHeldItemController;

// Base of the empty hands' states: they reach the kind and its view through it.
class EmptyHandsHeldItemState : public HeldItemState {
public:
    explicit EmptyHandsHeldItemState(EmptyHandsHeldItemController& controller);

protected:
    EmptyHandsHeldItemController& Controller() const { return m_controller; }
    // The hands' view, or nullptr when there is none.
    EmptyHandsToolController* ToolView() const;
    void TickToolView(float dt) const;

private:
    EmptyHandsHeldItemController& m_controller;
};

// Aims and hints; "StartUse" goes to the action.
class EmptyHandsIdleState : public EmptyHandsHeldItemState {
public:
    using EmptyHandsHeldItemState::EmptyHandsHeldItemState;
    void Update(float dt) override { TickToolView(dt); }
    void OnMessage(const std::string& name, const std::any& data) override;
};

// The view in its interact state while the use button is held; "StopUse" goes back to idle.
class EmptyHandsActionState : public EmptyHandsHeldItemState {
public:
    using EmptyHandsHeldItemState::EmptyHandsHeldItemState;
    void Enter() override;
    void Update(float dt) override { TickToolView(dt); }
    void Exit() override;
    void OnMessage(const std::string& name, const std::any& data) override;
};

// The hands when they hold nothing (or an item of no known kind): the use button picks up
// garbage and, held on a placed item, starts moving it. Its view is the EmptyHandsToolController
// under the view's WeaponPlacer, found once and kept; it is never pooled and given no item.
// There is no equip delay: a "StartUse" right after activation acts.
class EmptyHandsHeldItemController : public HeldItemController {
public:
    static constexpr const char* kKey = "empty_item_controller";

    EmptyHandsHeldItemController();
    ~EmptyHandsHeldItemController() override;

    EmptyHandsToolController* ToolView() const { return m_toolView.Get(); }
    EmptyHandsIdleState& IdleState() const { return *m_idle; }
    EmptyHandsActionState& ActionState() const { return *m_action; }

    void OnDispose() override;
    void OnGameEvent(const GameEventMessage& message) override;

protected:
    void OnInit() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    std::unique_ptr<EmptyHandsIdleState> m_idle;
    std::unique_ptr<EmptyHandsActionState> m_action;
    engine::Handle<EmptyHandsToolController> m_toolView;
};

}  // namespace game
