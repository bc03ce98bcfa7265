#pragma once

#include <memory>
#include <string>

#include "engine/Handle.h"
#include "player/held/HeldItemController.h"
#include "player/held/PdaHandItem.h"

namespace game {

class PdaHeldItemController;

// Base of the tablet's states.
class PdaHeldItemState : public HeldItemState {
public:
    explicit PdaHeldItemState(PdaHeldItemController& controller);

protected:
    PdaHeldItemController& Controller() const { return m_controller; }

private:
    PdaHeldItemController& m_controller;
};

// The tablet panel is up while in this state; the use button does nothing.
class PdaShownState : public PdaHeldItemState {
public:
    using PdaHeldItemState::PdaHeldItemState;
    void Enter() override;
    void Exit() override;
};

// The tablet in the hands: the HUD hides its controls (mode Off) and the tablet panel shows
// until the tablet is put away. The hand item is taken from the pool under the item's in-hand
// resource name, or made from the item's main resource the first time, and parked under the
// in-hand name again on deactivation; it keeps the panel, hidden, for the next time. A change of
// display language rebuilds the panel and reopens its settings tab; the end of the level while
// the tablet is in the hands closes it.
class PdaHeldItemController : public HeldItemController {
public:
    static constexpr const char* kKey = "pda_item_controller";
    static constexpr const char* kLanguageChanged = "ReactivateLanguageDependentUi";

    PdaHeldItemController();
    ~PdaHeldItemController() override;

    PdaHandItem* HandItem() const { return m_view.Get(); }
    PdaShownState& ShownState() const { return *m_shown; }

    void OnDispose() override;
    void OnGameEvent(const GameEventMessage& message) override;

protected:
    void OnInit() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    std::unique_ptr<PdaShownState> m_shown;
    engine::Handle<PdaHandItem> m_view;
    std::string m_poolName;  // The in-hand resource name the view is parked under.
};

}  // namespace game
