#pragma once

#include <memory>
#include <string>

#include "core/data/ItemTemplates.h"
#include "core/events/EventMessages.h"
#include "engine/Handle.h"
#include "player/held/HeldItemController.h"
#include "player/held/HeldItemView.h"

namespace game {

// The pattern every hand-tool kind follows (mop, vacuum cleaner, paint roller, sale terminal,
// putty knife, wallpaper, tile, grass trimmer, rake):
//
//   activation -> equip delay (0.5 s; use presses are lost, the view is not ticked)
//   equip delay -> idle            when the countdown reaches 0
//   idle -> action (or the kind's bucket state)   on "StartUse", when the kind's rule allows
//   action / bucket -> idle        on "StopUse"
//   any -> the machine's default  on deactivation (the current state's Exit runs first)
//
// Idle sets the animation trigger "Idle" and ticks the tool view; action sets "Action" and
// switches the view's interact state on for as long as it runs. The tool view is taken from the
// object pool under the item's in-hand resource name (or made from that resource under the
// view's WeaponPlacer) on activation and given back on deactivation.
//
// Kind is the concrete kind (it names the states' types); Tool its tool view.
template <class Kind, class Tool>
class HandToolHeldItemController : public HeldItemController {
public:
    static constexpr float kEquipDelay = 0.5f;

    Tool* ToolView() const { return m_toolView.Get(); }
    HeldItemState& EquipDelay() const { return *m_equipDelay; }
    HeldItemState& Idle() const { return *m_idle; }
    HeldItemState& Action() const { return *m_action; }

    // Where "StartUse" in idle leads for the aimed state of view; nullptr: stay in idle.
    virtual HeldItemState* OnStartUse(Tool& view) {
        (void)view;
        return &Action();
    }
    virtual void EnterAction(Tool& view) {
        SetTrigger("Action");
        view.SetInteractState(true);
    }
    virtual void ExitAction(Tool& view) {
        ResetTrigger("Action");
        view.SetInteractState(false);
    }

    void SetTrigger(const char* name) const {
        if (const HeldItemView* view = View()) {
            view->SetTrigger(name);
        }
    }
    void ResetTrigger(const char* name) const {
        if (const HeldItemView* view = View()) {
            view->ResetTrigger(name);
        }
    }

    void OnDispose() override { UnsubscribePlayerEvents(); }
    void OnGameEvent(const GameEventMessage& message) override {
        if (message.MessageType == GameEventChannel::PlayerEvents) {
            PassToState(message, {});
        }
    }

protected:
    // How a new tool view is placed under the WeaponPlacer.
    virtual ToolViewPlacement Placement() const { return ToolViewPlacement::KeepPosition; }
    // Whether the kind hears its view's animation events.
    virtual bool HearsAnimationEvents() const { return false; }
    // Between the mode message and the subscription (the sale terminal clears a stale hint).
    virtual void BeforeSubscribe() {}
    // The kind's own states after the three shared ones (the bucket states).
    virtual void CreateExtraStates() {}
    // The view was just attached (the tile names it without the engine's clone suffix).
    virtual void OnViewAttached(Tool& view) { (void)view; }

    void OnInit() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void AttachToolView();

    std::unique_ptr<HeldItemState> m_equipDelay;
    std::unique_ptr<HeldItemState> m_idle;
    std::unique_ptr<HeldItemState> m_action;
    engine::Handle<Tool> m_toolView;
    std::string m_poolName;
};

// The base of one kind's states: they reach the kind, its HeldItemView and its tool view
// through it.
template <class Kind>
class HandToolState : public HeldItemState {
public:
    explicit HandToolState(Kind& kind) : HeldItemState(kind.StateMachine()), m_kind(kind) {}

protected:
    Kind& TheKind() const { return m_kind; }
    void TickView(float dt) const {
        if (auto* view = m_kind.ToolView()) {
            view->Tick(dt);
        }
    }

private:
    Kind& m_kind;
};

// Counts the equip delay down from Enter; at or below 0 it goes to idle. Use presses are lost.
template <class Kind>
class HandToolEquipDelayState : public HandToolState<Kind> {
public:
    using HandToolState<Kind>::HandToolState;
    void Enter() override { m_left = Kind::kEquipDelay; }
    void Update(float dt) override {
        m_left -= dt;
        if (m_left <= 0.0f) {
            this->GoTo(this->TheKind().Idle());
        }
    }
    float SecondsLeft() const { return m_left; }

private:
    float m_left = 0.0f;
};

template <class Kind>
class HandToolIdleState : public HandToolState<Kind> {
public:
    using HandToolState<Kind>::HandToolState;
    void Enter() override { this->TheKind().SetTrigger("Idle"); }
    void Update(float dt) override { this->TickView(dt); }
    void Exit() override { this->TheKind().ResetTrigger("Idle"); }
    void OnMessage(const std::string& name, const std::any&) override {
        auto* view = this->TheKind().ToolView();
        if (name != "StartUse" || view == nullptr) {
            return;
        }
        if (HeldItemState* next = this->TheKind().OnStartUse(*view)) {
            this->GoTo(*next);
        }
    }
};

template <class Kind>
class HandToolActionState : public HandToolState<Kind> {
public:
    using HandToolState<Kind>::HandToolState;
    void Enter() override {
        if (auto* view = this->TheKind().ToolView()) {
            this->TheKind().EnterAction(*view);
        }
    }
    void Update(float dt) override { this->TickView(dt); }
    void Exit() override {
        if (auto* view = this->TheKind().ToolView()) {
            this->TheKind().ExitAction(*view);
        } else {
            this->TheKind().ResetTrigger("Action");
        }
    }
    void OnMessage(const std::string& name, const std::any&) override {
        if (name == "StopUse") {
            this->GoTo(this->TheKind().Idle());
        }
    }
};

// Taking paint or putty from a bucket: like the action with its own trigger; the view works on
// the bucket. Filling up does not end it; "StopUse" goes to idle.
template <class Kind>
class HandToolBucketState : public HandToolState<Kind> {
public:
    HandToolBucketState(Kind& kind, const char* trigger)
        : HandToolState<Kind>(kind), m_trigger(trigger) {}
    void Enter() override {
        this->TheKind().SetTrigger(m_trigger);
        if (auto* view = this->TheKind().ToolView()) {
            view->SetInteractState(true);
        }
    }
    void Update(float dt) override { this->TickView(dt); }
    void Exit() override {
        this->TheKind().ResetTrigger(m_trigger);
        if (auto* view = this->TheKind().ToolView()) {
            view->SetInteractState(false);
        }
    }
    void OnMessage(const std::string& name, const std::any&) override {
        if (name == "StopUse") {
            this->GoTo(this->TheKind().Idle());
        }
    }

private:
    const char* m_trigger;
};

template <class Kind, class Tool>
void HandToolHeldItemController<Kind, Tool>::OnInit() {
    Kind& kind = static_cast<Kind&>(*this);
    m_equipDelay = std::make_unique<typename Kind::EquipDelayState>(kind);
    m_idle = std::make_unique<typename Kind::IdleState>(kind);
    m_action = std::make_unique<typename Kind::ActionState>(kind);
    CreateExtraStates();
}

template <class Kind, class Tool>
void HandToolHeldItemController<Kind, Tool>::OnActivate() {
    SendPlayerControlsMode(PlayerControlsMode::MeleeItem);
    BeforeSubscribe();
    SubscribePlayerEvents();
    if (HearsAnimationEvents()) {
        if (HeldItemView* view = View()) {
            view->SetItemController(this);
        }
    }
    AttachToolView();
    StateMachine().ChangeState(*m_equipDelay);
}

template <class Kind, class Tool>
void HandToolHeldItemController<Kind, Tool>::AttachToolView() {
    const std::string& resource = HeldItem()->Item().PrefabsProperties().InHandPrefab;
    m_poolName = resource;
    Tool* view = TakeToolView<Tool>(resource, resource, Placement(), true);
    m_toolView.Reset(view);
    if (view == nullptr) {
        return;  // Logged by the asset manager or the take: the kind has no view to tick.
    }
    OnViewAttached(*view);
    view->SetItem(&HeldItem()->Item());
}

template <class Kind, class Tool>
void HandToolHeldItemController<Kind, Tool>::OnDeactivate() {
    UnsubscribePlayerEvents();
    ReleaseToolView(m_poolName, m_toolView.Get());
    m_toolView.Reset();
}

}  // namespace game
