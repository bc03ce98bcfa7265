#pragma once

#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Rendering.h"
#include "player/handtools/TargetingToolController.h"
#include "ui/ViewRefs.h"

namespace game {

// The two tools that are loaded from a bucket before they finish a surface. Both follow the
// targeting scheme (scan every 0.5 s, 0.25 s in use; progress every frame in use; completion at
// 1) with a scan of their own that picks the target and the flag and item it is worked with, and
// pass the held item's interaction coefficient to every BeginInteract.
//
// Their loads live in the view: they survive putting the tool away and taking it out again for
// as long as the pooled view lives; a new view starts empty.
//
// A refusal shows its reason as the hint and releases the target. Refusals that ask for another
// load or another object (the roller's paint branch, every knife refusal outside its putty
// branch) also end the view's own use: the held item stays in its using state until the player
// lets go, but nothing is begun until it switches the view on again.

// The paint roller: takes a number of strokes (the held item's interaction coefficient,
// truncated) of one colour from a paint bucket, and paints walls, floors and ceilings the loaded
// paint lists. The roller mesh shows the load: full, thick and in the paint's colour after a
// take, thinning and whitening stroke by stroke while a surface is painted.
class PaintRollerToolController : public TargetingToolController {
public:
    static constexpr const char* kNeedPlowHoles = "ui-hint_need_plow_holes";
    static constexpr const char* kNeedPaint = "ui-hint_need_get_paint_from_bucket";
    static constexpr const char* kAlreadyPainted = "ui-hint_already_painted";
    static constexpr const char* kCantApplyHere = "ui-hint_cant_apply_here";
    static constexpr const char* kRollerFull = "ui-hint_paint_roller_is_full";
    static constexpr const char* kPaintIsOver = "ui-hint_paint_is_over";
    static constexpr float kLoadLookTime = 0.2f;

    PaintRollerToolController();

    // The aimed object is a paint bucket the roller may take paint from.
    bool CanGetPaintFromBucket() const { return m_canGetPaintFromBucket; }
    // The aimed object can be worked on now.
    bool CanInteract() const { return m_canInteract; }
    // Fixes the two ends of the coming stroke's look from the charges left: it starts from the
    // roller's look now and ends 1 - (charges - 1) / max charges of the way from the loaded look
    // to the empty one (white, scale 1); with no charges at the loaded look.
    void PrepareStroke();

    void SetInteractState(bool interact) override;

    int Charges() const { return m_charges; }
    int MaxCharges() const { return m_maxCharges; }
    // The paint of the last take; nullptr before the first.
    const ItemBase* LoadedPaint() const { return m_loadedPaint; }
    const engine::Color& LoadedColor() const { return m_loadedColor; }
    // The flag the current target is worked with (64 or 128); -1 for none.
    InteractionToolFlags ToolFlag() const { return m_toolFlag; }

    // The roller's paint-carrying mesh, set on the resource ("RollerMeshRenderer": a path below
    // the view's object).
    engine::MeshRenderer* RollerMeshRenderer() const { return m_rollerMesh.Get(*this); }
    void SetRollerMeshRenderer(engine::MeshRenderer* mesh) { m_rollerMesh.Set(mesh); }
    void ReadFields(const engine::Json& fields) override;

protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::PaintRoller; }
    void OnInit() override;
    void OnItemSet() override;
    // The shared tick, plus the stroke's look from the surface's progress.
    void OnUpdate(float dt) override;
    void ScanTarget() override;
    void OnTargetSet(IInteractiveObject& target) override;
    void OnTargetCleared() override { m_toolFlag = -1; }
    void CompleteTarget(IInteractiveObject& target) override;

private:
    void Accept(engine::SceneObject& object, IInteractiveObject& target, InteractionToolFlags flag,
                const ItemBase* item);
    // Not workable now: the reason as the hint; stop also ends the view's own use.
    void Refuse(const std::string& key, bool stop);
    void ScanSurface(engine::SceneObject& object, IInteractiveObject& target);
    void ScanBucket(engine::SceneObject& object, IInteractiveObject& target);
    void TakePaint(IInteractiveObject& bucket);
    void SetLook(const engine::Color& color, const engine::Vector3& scale);
    engine::Color CurrentColor() const;
    engine::Vector3 CurrentScale() const;

    bool m_canGetPaintFromBucket = false;
    bool m_canInteract = false;
    ViewRef<engine::MeshRenderer> m_rollerMesh;
    int m_maxCharges = 1;
    int m_charges = 0;
    float m_scanTimer = 0.0f;
    InteractionToolFlags m_toolFlag = -1;
    InteractionToolFlags m_pendingFlag = -1;
    const ItemBase* m_pendingItem = nullptr;
    std::shared_ptr<engine::Material> m_rollerMaterial;
    const ItemBase* m_loadedPaint = nullptr;  // Templates live for the whole run.
    engine::Color m_loadedColor{0.0f, 1.0f, 1.0f, 1.0f};
    engine::Vector3 m_fullScale{1.0f, 1.5f, 1.5f};
    engine::Color m_strokeEndColor = engine::Color::White();
    engine::Vector3 m_strokeEndScale{1.0f, 1.0f, 1.0f};
    engine::Color m_strokeStartColor = engine::Color::White();
    engine::Vector3 m_strokeStartScale{1.0f, 1.0f, 1.0f};
};

// The putty knife: takes one load of putty from a putty bucket and fills one wall hole with the
// putty-hole item, or covers one brick (or holed and all puttied) surface with the putty-wall
// item. "plastering" loops while a hole or surface is being filled, "putty_knife_get_putty"
// while putty is taken; the putty lump on the blade shows while the knife is loaded.
class PuttyKnifeToolController : public TargetingToolController {
public:
    static constexpr const char* kPuttyWallItem = "putty_wall";
    static constexpr const char* kPuttyHoleItem = "putty_hole";
    static constexpr const char* kPlasteringSound = "plastering";
    static constexpr const char* kGetPuttySound = "putty_knife_get_putty";
    static constexpr float kLoopVolume = 0.5f;
    static constexpr const char* kAlreadyPlugged = "ui-hint_already plugged";
    static constexpr const char* kNeedPutty = "ui-hint_need_get_putty_in_bucket";
    static constexpr const char* kNeedPlowHoles = "ui-hint_need_plow_holes";
    static constexpr const char* kCantApplyHere = "ui-hint_cant_apply_here";

    // The aimed object is a putty bucket the knife may take from.
    bool CanGetPuttyFromBucket() const { return m_canGetPuttyFromBucket; }
    bool CanInteract() const { return m_canInteract; }
    bool HasPutty() const { return m_hasPutty; }
    bool LoopPlaying() const { return m_loopPlaying; }
    InteractionToolFlags ToolFlag() const { return m_toolFlag; }

    // The putty lump on the blade, set on the resource ("KnifePuttyMeshRenderer").
    engine::MeshRenderer* KnifePuttyMeshRenderer() const { return m_puttyMesh.Get(*this); }
    void SetKnifePuttyMeshRenderer(engine::MeshRenderer* mesh) { m_puttyMesh.Set(mesh); }
    void ReadFields(const engine::Json& fields) override;

protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::PuttyKnife; }
    void OnInit() override;
    void ScanTarget() override;
    void OnTargetSet(IInteractiveObject& target) override;
    // A target destroyed by something else is not released: its loop stops here.
    void OnTargetCleared() override {
        m_toolFlag = -1;
        StopLoop();
    }
    void OnReleasing() override { StopLoop(); }
    void CompleteTarget(IInteractiveObject& target) override;

private:
    void Accept(engine::SceneObject& object, IInteractiveObject& target, InteractionToolFlags flag,
                const ItemBase* item);
    void Refuse(const std::string& key, bool stop);
    // Ends the view's own use (the held item stays in its state until the player lets go).
    void Stop();
    void ScanPutty(engine::SceneObject& object, IInteractiveObject& target);
    void ShowLump(bool show) const;
    void StopLoop();

    bool m_canGetPuttyFromBucket = false;
    bool m_canInteract = false;
    ViewRef<engine::MeshRenderer> m_puttyMesh;
    bool m_hasPutty = false;
    InteractionToolFlags m_toolFlag = -1;
    InteractionToolFlags m_pendingFlag = -1;
    const ItemBase* m_pendingItem = nullptr;
    const ItemBase* m_puttyWall = nullptr;
    const ItemBase* m_puttyHole = nullptr;
    bool m_loopPlaying = false;
    // The loop of the current target, and the one started (stopped by that name).
    std::string m_loopSound = kPlasteringSound;
    std::string m_startedLoop;
};

}  // namespace game
