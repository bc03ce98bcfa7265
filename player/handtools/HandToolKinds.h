#pragma once

#include <memory>
#include <string>

#include "player/handtools/CleaningToolControllers.h"
#include "player/handtools/HandToolHeldItemController.h"
#include "player/handtools/LawnToolControllers.h"
#include "player/handtools/PaintToolControllers.h"
#include "player/handtools/SaleTerminalToolController.h"
#include "player/handtools/SurfaceFinishToolControllers.h"

namespace game {

// The nine hand-tool kinds. Each differs from the shared pattern only where its comment says.

// Mop: "StartUse" always acts; the animation event "random_idle" plays the idle variant
// ("Idle2") when a draw in [0, 100] exceeds 50. New views sit at position 0.
class MopHeldItemController
    : public HandToolHeldItemController<MopHeldItemController, MopToolController> {
public:
    static constexpr const char* kKey = "mop_item_controller";
    using State = HandToolState<MopHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<MopHeldItemController>;
    using IdleState = HandToolIdleState<MopHeldItemController>;
    using ActionState = HandToolActionState<MopHeldItemController>;

    void OnAnimationEvent(const std::string& name) override;

protected:
    ToolViewPlacement Placement() const override { return ToolViewPlacement::Reset; }
    bool HearsAnimationEvents() const override { return true; }
};

// Vacuum cleaner: "StartUse" acts while the view has a target.
class VacuumCleanerHeldItemController
    : public HandToolHeldItemController<VacuumCleanerHeldItemController,
                                        VacuumCleanerToolController> {
public:
    static constexpr const char* kKey = "vacuum_cleaner_item_controller";
    using State = HandToolState<VacuumCleanerHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<VacuumCleanerHeldItemController>;
    using IdleState = HandToolIdleState<VacuumCleanerHeldItemController>;
    using ActionState = HandToolActionState<VacuumCleanerHeldItemController>;

    HeldItemState* OnStartUse(VacuumCleanerToolController& view) override {
        return view.CanInteract() ? &Action() : nullptr;
    }
};

// Paint roller: aimed at a bucket it may take from, "StartUse" loads paint ("GetPaint") when the
// view allows; otherwise it prepares the stroke and paints when the view allows.
class PaintRollerHeldItemController
    : public HandToolHeldItemController<PaintRollerHeldItemController, PaintRollerToolController> {
public:
    static constexpr const char* kKey = "paint_roller_item_controller";
    using State = HandToolState<PaintRollerHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<PaintRollerHeldItemController>;
    using IdleState = HandToolIdleState<PaintRollerHeldItemController>;
    using ActionState = HandToolActionState<PaintRollerHeldItemController>;
    using GetPaintState = HandToolBucketState<PaintRollerHeldItemController>;

    HeldItemState& GetPaint() const { return *m_getPaint; }
    HeldItemState* OnStartUse(PaintRollerToolController& view) override;

protected:
    void CreateExtraStates() override {
        m_getPaint = std::make_unique<GetPaintState>(*this, "GetPaint");
    }

private:
    std::unique_ptr<GetPaintState> m_getPaint;
};

// Sale terminal: "StartUse" always acts, and entering the action sells the aimed object once
// (a second sale needs a new press); leaving only resets the trigger. Activation first hides a
// hint left by the previous item. New views sit at position 0.
class SaleTerminalHeldItemController
    : public HandToolHeldItemController<SaleTerminalHeldItemController,
                                        SaleTerminalToolController> {
public:
    static constexpr const char* kKey = "sale_terminal_item_controller";
    using State = HandToolState<SaleTerminalHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<SaleTerminalHeldItemController>;
    using IdleState = HandToolIdleState<SaleTerminalHeldItemController>;
    using ActionState = HandToolActionState<SaleTerminalHeldItemController>;

    void EnterAction(SaleTerminalToolController& view) override;
    void ExitAction(SaleTerminalToolController&) override { ResetTrigger("Action"); }

protected:
    ToolViewPlacement Placement() const override { return ToolViewPlacement::Reset; }
    void BeforeSubscribe() override;
};

// Putty knife: aimed at a putty bucket, "StartUse" takes putty ("GetPutty") whatever the view
// says; otherwise it works when the view allows.
class PuttyKnifeHeldItemController
    : public HandToolHeldItemController<PuttyKnifeHeldItemController, PuttyKnifeToolController> {
public:
    static constexpr const char* kKey = "putty_knife_item_controller";
    using State = HandToolState<PuttyKnifeHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<PuttyKnifeHeldItemController>;
    using IdleState = HandToolIdleState<PuttyKnifeHeldItemController>;
    using ActionState = HandToolActionState<PuttyKnifeHeldItemController>;
    using GetPuttyState = HandToolBucketState<PuttyKnifeHeldItemController>;

    HeldItemState& GetPutty() const { return *m_getPutty; }
    HeldItemState* OnStartUse(PuttyKnifeToolController& view) override;

protected:
    void CreateExtraStates() override {
        m_getPutty = std::make_unique<GetPuttyState>(*this, "GetPutty");
    }

private:
    std::unique_ptr<GetPuttyState> m_getPutty;
};

// Wallpaper: "StartUse" works when the view allows and the player can pay for a surface. New
// views keep the resource's position and rotation.
class WallpaperHeldItemController
    : public HandToolHeldItemController<WallpaperHeldItemController, WallpaperToolController> {
public:
    static constexpr const char* kKey = "wallpaper_item_controller";
    using State = HandToolState<WallpaperHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<WallpaperHeldItemController>;
    using IdleState = HandToolIdleState<WallpaperHeldItemController>;
    using ActionState = HandToolActionState<WallpaperHeldItemController>;

    HeldItemState* OnStartUse(WallpaperToolController& view) override {
        return view.CanInteract() && view.IsEnoughMoney() ? &Action() : nullptr;
    }

protected:
    ToolViewPlacement Placement() const override { return ToolViewPlacement::KeepPose; }
};

// Tile: as the wallpaper. Its animation events show the adhesive layer ("TilePuttyScale": the
// "plastering" sound and the layer grown to 0.14 in z over 0.9 s) and hide it again
// ("DisablePutty"). A new view's object loses the engine's "(Clone)" suffix.
class TileHeldItemController
    : public HandToolHeldItemController<TileHeldItemController, TileToolController> {
public:
    static constexpr const char* kKey = "tile_item_controller";
    static constexpr float kPuttyScale = 0.14f;
    static constexpr float kPuttyGrowTime = 0.9f;
    static constexpr float kPuttyHiddenScale = 0.001f;
    static constexpr float kPuttyHideTime = 0.0001f;
    using State = HandToolState<TileHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<TileHeldItemController>;
    using IdleState = HandToolIdleState<TileHeldItemController>;
    using ActionState = HandToolActionState<TileHeldItemController>;

    HeldItemState* OnStartUse(TileToolController& view) override {
        return view.CanInteract() && view.IsEnoughMoney() ? &Action() : nullptr;
    }
    void OnAnimationEvent(const std::string& name) override;

protected:
    bool HearsAnimationEvents() const override { return true; }
    void OnViewAttached(TileToolController& view) override;
};

// Grass trimmer: "StartUse" always acts. New views sit at position 0.
class GrassTrimmerHeldItemController
    : public HandToolHeldItemController<GrassTrimmerHeldItemController,
                                        GrassTrimmerToolController> {
public:
    static constexpr const char* kKey = "grass_trimmer_item_controller";
    using State = HandToolState<GrassTrimmerHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<GrassTrimmerHeldItemController>;
    using IdleState = HandToolIdleState<GrassTrimmerHeldItemController>;
    using ActionState = HandToolActionState<GrassTrimmerHeldItemController>;

protected:
    ToolViewPlacement Placement() const override { return ToolViewPlacement::Reset; }
};

// Rake: "StartUse" always acts; the animation event "raking" plays a raking sound through the
// view. New views sit at position 0.
class RakeHeldItemController
    : public HandToolHeldItemController<RakeHeldItemController, RakeToolController> {
public:
    static constexpr const char* kKey = "rake_item_controller";
    using State = HandToolState<RakeHeldItemController>;
    using EquipDelayState = HandToolEquipDelayState<RakeHeldItemController>;
    using IdleState = HandToolIdleState<RakeHeldItemController>;
    using ActionState = HandToolActionState<RakeHeldItemController>;

    void OnAnimationEvent(const std::string& name) override;

protected:
    ToolViewPlacement Placement() const override { return ToolViewPlacement::Reset; }
    bool HearsAnimationEvents() const override { return true; }
};

// The state classes under the names the kinds are told by.
using MopHeldItemState = MopHeldItemController::State;
using MopEquipDelayState = MopHeldItemController::EquipDelayState;
using MopIdleState = MopHeldItemController::IdleState;
using MopActionState = MopHeldItemController::ActionState;
using VacuumCleanerHeldItemState = VacuumCleanerHeldItemController::State;
using VacuumCleanerEquipDelayState = VacuumCleanerHeldItemController::EquipDelayState;
using VacuumCleanerIdleState = VacuumCleanerHeldItemController::IdleState;
using VacuumCleanerActionState = VacuumCleanerHeldItemController::ActionState;
using PaintRollerHeldItemState = PaintRollerHeldItemController::State;
using PaintRollerEquipDelayState = PaintRollerHeldItemController::EquipDelayState;
using PaintRollerIdleState = PaintRollerHeldItemController::IdleState;
using PaintRollerActionState = PaintRollerHeldItemController::ActionState;
using PaintRollerGetPaintState = PaintRollerHeldItemController::GetPaintState;
using SaleTerminalHeldItemState = SaleTerminalHeldItemController::State;
using SaleTerminalEquipDelayState = SaleTerminalHeldItemController::EquipDelayState;
using SaleTerminalIdleState = SaleTerminalHeldItemController::IdleState;
using SaleTerminalActionState = SaleTerminalHeldItemController::ActionState;
using PuttyKnifeHeldItemState = PuttyKnifeHeldItemController::State;
using PuttyKnifeEquipDelayState = PuttyKnifeHeldItemController::EquipDelayState;
using PuttyKnifeIdleState = PuttyKnifeHeldItemController::IdleState;
using PuttyKnifeActionState = PuttyKnifeHeldItemController::ActionState;
using PuttyKnifeGetPuttyState = PuttyKnifeHeldItemController::GetPuttyState;
using WallpaperHeldItemState = WallpaperHeldItemController::State;
using WallpaperEquipDelayState = WallpaperHeldItemController::EquipDelayState;
using WallpaperIdleState = WallpaperHeldItemController::IdleState;
using WallpaperActionState = WallpaperHeldItemController::ActionState;
using TileHeldItemState = TileHeldItemController::State;
using TileEquipDelayState = TileHeldItemController::EquipDelayState;
using TileIdleState = TileHeldItemController::IdleState;
using TileActionState = TileHeldItemController::ActionState;
using GrassTrimmerHeldItemState = GrassTrimmerHeldItemController::State;
using GrassTrimmerEquipDelayState = GrassTrimmerHeldItemController::EquipDelayState;
using GrassTrimmerIdleState = GrassTrimmerHeldItemController::IdleState;
using GrassTrimmerActionState = GrassTrimmerHeldItemController::ActionState;
using RakeHeldItemState = RakeHeldItemController::State;
using RakeEquipDelayState = RakeHeldItemController::EquipDelayState;
using RakeIdleState = RakeHeldItemController::IdleState;
using RakeActionState = RakeHeldItemController::ActionState;

// Registers the hand-tool views under their type names.
void RegisterHandToolComponents();

}  // namespace game
