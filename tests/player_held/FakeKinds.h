/*
 * Provides test doubles for the held-item registry; the recording ones write their hooks to the
 * shared Log(), so a test can compare a whole sequence of calls. A RecordingKind makes its state
 * in OnInit. On activation it sends its mode, subscribes, takes its tool view, gives that view the
 * item and then enters the state; deactivation unsubscribes and releases the view. Tests step into
 * the middle of these calls through the onActivate and onUpdate callbacks.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "house/previews/ToolController.h"
#include "player/held/HeldItemController.h"
#include "player/held/PlayerEquipmentViewController.h"
#include "player_held/HeldItemsFixture.h"

namespace game::held_test {

// An in-hand object that records its hooks under its object's name.
class RecordingToolView : public ToolController {
public:
    void OnReturnedToPool() override { Log().push_back(Name() + ":returned"); }
    void OnTakenFromPool() override { Log().push_back(Name() + ":taken"); }
    // Grows on OnInit but not on a take from the pool, so a reused view still shows 1.
    int inits = 0;
    int ticks = 0;

protected:
    void OnInit() override {
        ++inits;
        Log().push_back(Name() + ":init");
    }
    void OnItemSet() override { Log().push_back(Name() + ":item " + Item().Name()); }
    void OnUpdate(float) override { ++ticks; }
};

// A pooled object that is no tool view.
class PoolableThing : public engine::Component, public IPoolable {
public:
    void OnReturnedToPool() override {}
    void OnTakenFromPool() override {}
    using engine::Component::GetTransform;
    // Declaring this override alone would hide the other GetTransform overloads of Component,
    // hence the using line above. The qualified call keeps it from calling itself.
    engine::Transform& GetTransform() override { return Component::GetTransform(); }
};

// A placed item's controller, as the move messages carry it.
class PlacedThing : public engine::Component {};

class RecordingState : public HeldItemState {
public:
    RecordingState(HeldItemStateMachine& machine, std::string name)
        : HeldItemState(machine), m_name(std::move(name)) {}
    void Enter() override { Log().push_back(m_name + ":enter"); }
    void Exit() override { Log().push_back(m_name + ":exit"); }
    void Update(float) override {
        ++updates;
        // Calling an empty std::function throws, and most tests leave this one unset.
        if (onUpdate) {
            onUpdate();
        }
    }
    void OnMessage(const std::string& name, const std::any&) override {
        Log().push_back(m_name + ":message " + name);
    }
    int updates = 0;
    std::function<void()> onUpdate;

private:
    std::string m_name;
};

// A held-item kind that records its hooks, sends its mode, listens to PlayerEvents while
// active and (with an in-hand resource) takes a RecordingToolView for the item. As a mover it
// takes a PlacedThing.
class RecordingKind : public HeldItemController, public IHeldItemMover {
public:
    RecordingKind(std::string name, PlayerControlsMode mode, std::string inHand)
        : m_name(std::move(name)), m_mode(mode), m_inHand(std::move(inHand)) {}

    RecordingToolView* Tool() const { return m_tool.Get(); }
    // Valid once OnInit has made the state; a kind that was not initialised has none to
    // dereference.
    RecordingState& State() const { return *m_state; }
    PlacedThing* MovedItem() const { return m_moved.Get(); }
    int updates = 0;
    std::function<void()> onActivate;

    bool SetMovedItem(const EventPayload& data) override {
        PlacedThing* const* thing = EventPayloadAs<PlacedThing*>(data);
        // The payload must hold exactly a PlacedThing*. An int such as 42 yields null here, and
        // the refusal leaves m_moved as it was.
        if (thing == nullptr) {
            return false;
        }
        m_moved.Reset(*thing);
        return true;
    }
    void OnAnimationEvent(const std::string& name) override {
        Log().push_back(m_name + ":animation " + name);
    }
    void OnDispose() override {
        Log().push_back(m_name + ":dispose");
        UnsubscribePlayerEvents();
    }
    void OnGameEvent(const GameEventMessage& message) override {
        if (message.MessageType == GameEventChannel::PlayerEvents) {
            PassToState(message, {});
        }
    }

protected:
    void OnInit() override {
        Log().push_back(m_name + ":init");
        m_state = std::make_unique<RecordingState>(StateMachine(), m_name);
    }
    void OnActivate() override {
        Log().push_back(m_name + ":activate " + HeldItem()->Item().Name() + Shown());
        SendPlayerControlsMode(m_mode);
        SubscribePlayerEvents();
        if (!m_inHand.empty()) {
            // The handle stays empty if no fitting view is taken, so the item is set under a check
            // and the kind activates all the same.
            m_tool.Reset(TakeToolView<RecordingToolView>(m_inHand, m_inHand,
                                                         ToolViewPlacement::Reset, true));
            if (RecordingToolView* tool = m_tool.Get()) {
                tool->SetItem(&HeldItem()->Item());
            }
        }
        // Entered after the view has its item, which is why "mop:enter" follows "mop_in_hand:item"
        // in the log.
        StateMachine().ChangeState(*m_state);
        // Runs last, so a selection made from the callback meets a kind that is already subscribed
        // and in its state.
        if (onActivate) {
            onActivate();
        }
    }
    void OnDeactivate() override {
        Log().push_back(m_name + ":deactivate" + Shown());
        UnsubscribePlayerEvents();
        // Also reached with a null view, when the kind took none or the view was destroyed in the
        // meantime.
        ReleaseToolView(m_inHand, m_tool.Get());
        m_tool.Reset();
    }
    void OnUpdate(float) override { ++updates; }

private:
    std::string Shown() const {
        const HeldItemView* view = View();
        // A kind without a view counts as hidden.
        return view != nullptr && view->Object().ActiveSelf() ? " (shown)" : " (hidden)";
    }

    std::string m_name;
    PlayerControlsMode m_mode;
    std::string m_inHand;
    std::unique_ptr<RecordingState> m_state;
    engine::Handle<RecordingToolView> m_tool;
    engine::Handle<PlacedThing> m_moved;
};

inline HeldItemKind Recording(const std::string& key, const std::string& name,
                              PlayerControlsMode mode, const std::string& inHand = "") {
    // Captures copies, so the factory can run after the arguments are gone; each call makes a
    // separate kind.
    return {key, [=] { return std::make_unique<RecordingKind>(name, mode, inHand); }};
}

}  // namespace game::held_test
