/*
 * Fills in where single hand-tool kinds depart from the shared state machine: which state a use
 * press leads to, what entering the action does and how animation events are answered. The shared
 * idle state calls OnStartUse with an existing view and stays in idle when it gets nullptr.
 * Animation events can also arrive without a tool view, so handlers that need one check for it.
 */
#include "player/handtools/HandToolKinds.h"

#include <string>

#include "core/io/SoundManager.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Tween.h"

namespace game {

void MopHeldItemController::OnAnimationEvent(const std::string& name) {
    // The draw is made only for this event, and about half of the events pass it.
    if (name == "random_idle" && engine::Random::Range(0.0f, 100.0f) > 50.0f) {
        SetTrigger("Idle2");
    }
}

HeldItemState* PaintRollerHeldItemController::OnStartUse(PaintRollerToolController& view) {
    if (view.CanGetPaintFromBucket()) {
        // A refusal at the bucket stays in idle and does not fall through to a paint stroke.
        return view.CanInteract() ? m_getPaint.get() : nullptr;
    }
    // Prepared before the question below, so CanInteract answers for a view whose stroke is
    // already set up.
    view.PrepareStroke();
    return view.CanInteract() ? &Action() : nullptr;
}

void SaleTerminalHeldItemController::EnterAction(SaleTerminalToolController& view) {
    // The interact state is never switched on here, which is why ExitAction has only the trigger
    // to reset.
    SetTrigger("Action");
    view.SellTarget();
}

void SaleTerminalHeldItemController::BeforeSubscribe() {
    ToolController::SetInteractionHint(false, "");
}

HeldItemState* PuttyKnifeHeldItemController::OnStartUse(PuttyKnifeToolController& view) {
    if (view.CanGetPuttyFromBucket()) {
        return m_getPutty.get();
    }
    return view.CanInteract() ? &Action() : nullptr;
}

void TileHeldItemController::OnViewAttached(TileToolController& view) {
    engine::SceneObject& object = view.Object();
    static constexpr std::string_view kClone = "(Clone)";
    const std::string& name = object.Name();
    // Example: "Tile(Clone)" has 11 characters and the suffix 7, so the first 4 remain and the
    // name becomes "Tile". A pooled view whose name was already cut no longer matches and keeps
    // its name.
    if (name.size() >= kClone.size() && name.ends_with(kClone)) {
        object.SetName(name.substr(0, name.size() - kClone.size()));
    }
}

void TileHeldItemController::OnAnimationEvent(const std::string& name) {
    TileToolController* view = ToolView();
    engine::Transform* putty = view != nullptr ? view->TilePuttyTransform() : nullptr;
    if (name == "TilePuttyScale") {
        if (SoundManager* sounds = SoundManager::Instance()) {
            sounds->PlaySound("plastering", 0.0f, 1.0f, false);
        }
        if (putty != nullptr) {
            // Activated before the tween starts so that the growth is visible; axis 2 is z.
            putty->Object().SetActive(true);
            engine::Tweens::ScaleAxis(*putty, 2, kPuttyScale, kPuttyGrowTime)
                .SetEase(engine::Ease::InQuad);
        }
    } else if (name == "DisablePutty" && putty != nullptr) {
        // The tween completes later, when the layer may be gone with its view, so the callback
        // holds a handle and looks the object up again instead of keeping a raw pointer.
        engine::Handle<engine::SceneObject> layer(&putty->Object());
        engine::Tweens::ScaleAxis(*putty, 2, kPuttyHiddenScale, kPuttyHideTime).OnComplete([layer] {
            if (engine::SceneObject* object = layer.Get()) {
                object->SetActive(false);
            }
        });
    }
}

void RakeHeldItemController::OnAnimationEvent(const std::string& name) {
    if (name == "raking") {
        if (RakeToolController* view = ToolView()) {
            view->PlayRakeSound();
        }
    }
}

void RegisterHandToolComponents() {
    engine::ComponentRegistry::Register<MopToolController>("MopToolController");
    engine::ComponentRegistry::Register<VacuumCleanerToolController>("VacuumCleanerToolController");
    engine::ComponentRegistry::Register<PaintRollerToolController>("PaintRollerToolController");
    engine::ComponentRegistry::Register<PuttyKnifeToolController>("PuttyKnifeToolController");
    engine::ComponentRegistry::Register<WallpaperToolController>("WallpaperToolController");
    engine::ComponentRegistry::Register<TileToolController>("TileToolController");
    engine::ComponentRegistry::Register<GrassTrimmerToolController>("GrassTrimmerToolController");
    engine::ComponentRegistry::Register<RakeToolController>("RakeToolController");
    engine::ComponentRegistry::Register<SaleTerminalToolController>("SaleTerminalToolController");
}

}  // namespace game
