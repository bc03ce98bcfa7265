#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Rendering.h"
#include "player/handtools/TargetingToolController.h"
#include "player/handtools/ToolViewSources.h"
#include "ui/ViewRefs.h"

namespace game {

// The wallpaper and tile views: the held item is a product bought per surface. Every surface
// covered with it costs the item's shop price, charged through the wallet when the surface is
// finished, unless the player is on a job whose quest supplies the item (then it is free and
// the hint shows 0$). They follow the targeting scheme; the scan accepts a surface that takes the
// view's flag, whose building part the item lists, whose holes are all puttied and that either
// has holes or does not carry this item already. The hint of an accepted surface is "{1} {0}$":
// the surface's hint and the price.
//
// IsEnoughMoney is worked out at every scan of a new object: the job supplies the item, or the
// wallet's total covers the price. Without it the surface is hinted but not begun, and the held
// item does not start. A payment refused at completion (the money fell below the price after the
// scan) shows the wallet's dialog once and ends the view's own use: the work is cancelled and
// the surface stays as it was until the player presses again.
class SurfaceFinishToolController : public TargetingToolController {
public:
    static constexpr const char* kHintFormat = "{1} {0}$";
    static constexpr const char* kNeedPlowHoles = "ui-hint_need_plow_holes";
    static constexpr const char* kCantApplyHere = "ui-hint_cant_apply_here";
    static constexpr const char* kMoneySound = "money";

    bool CanInteract() const { return m_canInteract; }
    bool IsEnoughMoney() const { return m_isEnoughMoney; }
    bool AtWork() const { return m_atWork; }
    bool SuppliedByJob() const { return m_suppliedByJob; }
    // 0 when the job supplies the item, else its shop price.
    int Price() const;

    // Work status read from the player's work; supplied by job cleared.
    void OnTakenFromPool() override;
    // Hides the hint and lets go of the target.
    void OnReturnedToPool() override;

protected:
    // The finished-surface hint, the sound played while a surface is being covered (empty for
    // none).
    virtual const char* FinishedHint() const = 0;
    virtual const char* CoveringSound() const { return ""; }

    // Supplied by job read again, then the product's material on the tool in the hand.
    void OnItemSet() override;
    void ScanTarget() override;
    void OnTargetSet(IInteractiveObject& target) override;
    void OnReleasing() override { StopSound(); }
    void CompleteTarget(IInteractiveObject& target) override;

private:
    void RefreshSuppliedByJob();
    void Refuse(const std::string& key);
    void ShowPriceHint(const IInteractiveObject& target) const;
    void StopSound();
    engine::MeshRenderer* FinishRenderer();

    bool m_canInteract = false;
    bool m_isEnoughMoney = false;
    engine::Handle<IHeldItemWork> m_work;
    bool m_atWork = false;
    bool m_suppliedByJob = false;
    bool m_soundPlaying = false;
    engine::Handle<engine::MeshRenderer> m_finishRenderer;
};

// Wallpaper: flag 2048; "wallpaper_interaction" plays while a surface is being covered.
class WallpaperToolController : public SurfaceFinishToolController {
public:
    static constexpr const char* kFinishedHint = "ui-hint_wallpaper_already_pasted";
    static constexpr const char* kSound = "wallpaper_interaction";

protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::Wallpaper; }
    const char* FinishedHint() const override { return kFinishedHint; }
    const char* CoveringSound() const override { return kSound; }
};

// Tile: flag 4096, no sound. The adhesive layer on the trowel ("TilePuttyTransform", set on the
// resource) is scaled by the tile held item's animation events.
class TileToolController : public SurfaceFinishToolController {
public:
    static constexpr const char* kFinishedHint = "ui-hint_tile_is_already_laid";

    engine::Transform* TilePuttyTransform() const {
        engine::SceneObject* putty = m_putty.Get(*this);
        return putty != nullptr ? &putty->GetTransform() : nullptr;
    }
    void SetTilePutty(engine::SceneObject* putty) { m_putty.Set(putty); }
    void ReadFields(const engine::Json& fields) override {
        m_putty.Read(fields, "TilePuttyTransform");
    }

protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::Tile; }
    const char* FinishedHint() const override { return kFinishedHint; }

private:
    ViewRef<engine::SceneObject> m_putty;
};

}  // namespace game
