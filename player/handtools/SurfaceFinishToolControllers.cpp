/*
 * Carries out covering a surface with a product bought per surface, from aiming through to
 * payment. A scan puts the aimed object through a chain of tests that ends in a refusal hint or a
 * price hint, and an affordable surface becomes the base class's target. The base then advances
 * that target while in use and calls CompleteTarget, which charges the wallet unless the job
 * supplies the item. The work status is read when the view is taken from the pool and used when
 * the item is set, so the take has to come first.
 */
#include "player/handtools/SurfaceFinishToolControllers.h"

#include "core/data/ItemTemplates.h"
#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "engine/Localization.h"
#include "house/surfaces/InteractiveSurface.h"
#include "house/surfaces/SurfaceMaterials.h"
#include "player/handtools/AimedObject.h"
#include "player/handtools/CleaningToolControllers.h"

namespace game {

// Gives 0 both for a job's item and for no item, so callers may ask before an item is set.
int SurfaceFinishToolController::Price() const {
    const ItemBase& item = Item();
    if (m_suppliedByJob || item.IsNull()) {
        return 0;
    }
    return item.BaseProperties().ShopPrice.Value();
}

void SurfaceFinishToolController::OnTakenFromPool() {
    m_suppliedByJob = false;
    IHeldItemWork* work = CurrentHeldItemWork();
    m_work.Reset(work);
    // This is a snapshot: a job begun or ended later is not noticed until the next take from the
    // pool.
    m_atWork = work != nullptr && work->HasCurrentWork();
}

void SurfaceFinishToolController::OnReturnedToPool() {
    // Releasing runs OnReleasing first, so a covering sound still playing stops as well.
    SetTarget(nullptr, nullptr);
}

void SurfaceFinishToolController::RefreshSuppliedByJob() {
    const IHeldItemWork* work = m_work.Get();
    const ItemBase& item = Item();
    m_suppliedByJob =
        m_atWork && work != nullptr && !item.IsNull() && work->IsItemSuppliedByJob(item);
}

void SurfaceFinishToolController::OnItemSet() {
    RefreshSuppliedByJob();
    if (Item().IsNull()) {
        return;
    }
    const std::string& material = Item().SurfaceProperties().Material;
    engine::MeshRenderer* renderer = FinishRenderer();
    // An item that names no material leaves the renderer with the one it already has.
    if (renderer != nullptr && !material.empty()) {
        renderer->SetSharedMaterial(LoadSurfaceMaterial(material));
    }
}

engine::MeshRenderer* SurfaceFinishToolController::FinishRenderer() {
    // The search is repeated on each call until a renderer is found, then its result is kept.
    if (!m_finishRenderer) {
        m_finishRenderer.Reset(GetComponentInChildren<engine::MeshRenderer>(true));
    }
    return m_finishRenderer.Get();
}

void SurfaceFinishToolController::ScanTarget() {
    engine::SceneObject* object = !Item().IsNull() ? AimedObject(*this) : nullptr;
    if (object == nullptr) {
        SetTarget(nullptr, nullptr);
        return;
    }
    // Only an accepted, affordable surface is held as target, so just that one is skipped here. A
    // refused or too dear surface is tested again at each scan, and its hint follows changes such
    // as newly puttied holes or earned money.
    if (object == ObjectOf(Target())) {
        return;
    }
    m_isEnoughMoney = false;
    auto* target = object->GetComponent<IInteractiveObject>();
    if (target == nullptr || target->InteractiveType() == InteractionTool::NotInteractable) {
        m_canInteract = false;
        SetTarget(nullptr, nullptr);
        return;
    }
    // The total may equal the price: with a price of 30, a total of 30 is enough and 29 is not.
    m_isEnoughMoney = m_suppliedByJob || MoneyWallet::Instance().GetTotal() >= Price();
    const InteractionToolFlags type = target->InteractiveType();
    if ((type & TargetFlag()) == 0) {
        Refuse(GetWrongToolHint(type));
        return;
    }
    const auto* surface = object->GetComponent<InteractiveSurface>();
    if (surface == nullptr) {
        Refuse("");
        return;
    }
    if (!ListsBuildingPart(Item(), surface->Part)) {
        Refuse(kCantApplyHere);
        return;
    }
    if (!surface->AllHolesPuttied()) {
        Refuse(kNeedPlowHoles);
        return;
    }
    // A surface with puttied holes passes even when it already carries this item, so it can be
    // covered again after a repair.
    if (!surface->HasHoles() && Item().Name() == surface->AppliedItem().Name()) {
        Refuse(FinishedHint());
        return;
    }
    if (m_isEnoughMoney) {
        SetTarget(object, target);
    } else {
        // The hint must come after this call, because clearing the target hides the hint.
        SetTarget(nullptr, nullptr);
    }
    m_canInteract = true;
    ShowPriceHint(*target);
}

void SurfaceFinishToolController::Refuse(const std::string& key) {
    m_canInteract = false;
    // Clearing comes first since it hides the hint that the next line shows.
    SetTarget(nullptr, nullptr);
    SetInteractionHint(true, key);
}

void SurfaceFinishToolController::ShowPriceHint(const IInteractiveObject& target) const {
    const std::string hint = engine::Localization::Shared().Get(target.GetHint(TargetFlag()));
    std::string text;
    // The price is argument 0 and the hint argument 1, so 25 and "Cover" give "Cover 25$".
    engine::Localization::FormatTemplate(kHintFormat, {std::to_string(Price()), hint}, text);
    ShowHintText(text);
}

void SurfaceFinishToolController::OnTargetSet(IInteractiveObject& target) {
    m_canInteract = true;
    // An idle view only holds the target. Pressing use releases it, and the next scan brings it
    // back here to be begun.
    if (!InteractState()) {
        return;
    }
    const std::string sound = CoveringSound();
    if (!sound.empty() && !m_soundPlaying) {
        if (SoundManager* sounds = SoundManager::Instance()) {
            sounds->PlaySound(sound, 0.0f, 1.0f, false);
        }
        m_soundPlaying = true;
    }
    target.BeginInteract(HeldCoefficient(*this), TargetFlag(), &Item());
}

void SurfaceFinishToolController::CompleteTarget(IInteractiveObject& target) {
    StopSound();
    if (m_atWork && m_suppliedByJob) {
        // Nothing is charged on this path, and no money sound is played.
        target.CompleteInteract();
        SetTarget(nullptr, nullptr);
        RefreshSuppliedByJob();  // The task may be done now; the next surface is then paid.
        return;
    }
    // Payment comes before completion, so a surface is never finished unpaid. On refusal,
    // SetInteractState releases the target, which cancels its work.
    if (!MoneyWallet::Instance().TrySpend(Price(), true)) {
        // Refused once with the wallet's dialog: the work is cancelled instead of being paid for
        // again every frame.
        SetInteractState(false);
        return;
    }
    target.CompleteInteract();
    SetTarget(nullptr, nullptr);
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(kMoneySound, 0.0f, 1.0f, false);
    }
}

// Stops the covering sound only while it plays: stopping a silent sound would only warn.
void SurfaceFinishToolController::StopSound() {
    if (!m_soundPlaying) {
        return;
    }
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->StopSound(CoveringSound(), 0.0f);
    }
    // Cleared so that the release following a completion does not stop the sound a second time.
    m_soundPlaying = false;
}

}  // namespace game
