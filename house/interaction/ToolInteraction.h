#pragma once

#include <optional>
#include <string>

#include "engine/Handle.h"
#include "house/interaction/InteractionContract.h"

namespace game {

// Whether a tool whose own flag is `tool` may work on an object of type `type`. The finishing
// tools (paint roller and its bucket, putty knife and its bucket, wallpaper, tile) first refuse
// an object that is not interactable now; every tool then tests its own bit.
bool ToolAccepts(InteractionToolFlags type, InteractionToolFlags tool);

// The hint a tool shows while aiming at target: its GetHint for the tool when the tool accepts
// it, otherwise none.
std::string AimHint(const IInteractiveObject& target, InteractionToolFlags tool);

// One tool's use of one target, in the calling order of IInteractiveObject: BeginInteract once,
// UpdateInteract every frame, CompleteInteract once when the progress reaches 1, CancelInteract
// when the use ends before that. The target is held weakly (it must be a Trackable, as
// components are): once it is destroyed the run ends without another call into it. Calls into
// the target are made after this run's own state is settled, so a target may start or stop
// runs from inside them.
class ToolInteraction {
public:
    ToolInteraction() = default;
    ToolInteraction(const ToolInteraction&) = delete;
    ToolInteraction& operator=(const ToolInteraction&) = delete;
    // A run still going is cancelled.
    ~ToolInteraction() { Stop(); }

    // Cancels a run still going, then begins on target when the tool accepts it and it can be
    // held. False (and no call) otherwise.
    bool Begin(IInteractiveObject& target, float coefficient, InteractionToolFlags tool,
               const ItemBase* item);
    // One frame of the use: the progress, after completing the run when it reached 1; nothing
    // when no run is going (or its target is gone).
    std::optional<float> Tick(float dt);
    // The aim is now on `aimed` (nullptr: on nothing): a run on another target is cancelled.
    void Aim(const IInteractiveObject* aimed);
    // The use stopped: a run still going is cancelled.
    void Stop();

    bool Running() const { return static_cast<bool>(m_target); }
    IInteractiveObject* Target() const { return m_target.Get(); }

private:
    engine::Handle<IInteractiveObject> m_target;
};

}  // namespace game
