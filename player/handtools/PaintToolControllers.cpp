/*
 * Works out what the camera aims at for two bucket-fed tools, the paint roller and the putty
 * knife, and carries the work through. A scan either refuses the object with a hint or hands it to
 * Accept, which parks a flag and an item in the pending fields before SetTarget; OnTargetSet then
 * adopts the flag and, in use, begins the work. Progress of 1 leads to CompleteTarget, which
 * spends or refills the load and then releases the target. A scan skips the object already
 * targeted, whereas a refused one is released and so is judged afresh next time.
 */
#include "player/handtools/PaintToolControllers.h"

#include <cmath>

#include "core/data/ItemTemplates.h"
#include "core/io/SoundManager.h"
#include "engine/Tween.h"
#include "house/mess/WallHole.h"
#include "house/surfaces/InteractiveSurface.h"
#include "house/surfaces/SurfaceMaterials.h"
#include "player/handtools/AimedObject.h"
#include "player/handtools/CleaningToolControllers.h"
#include "player/handtools/ToolViewSources.h"

namespace game {

namespace IT = InteractionTool;

namespace {

bool SameColor(const engine::Color& a, const engine::Color& b) {
    constexpr float kEpsilon = 1e-5f;
    return std::abs(a.r - b.r) < kEpsilon && std::abs(a.g - b.g) < kEpsilon &&
           std::abs(a.b - b.b) < kEpsilon && std::abs(a.a - b.a) < kEpsilon;
}

bool Interactable(const IInteractiveObject* target) {
    return target != nullptr && target->InteractiveType() != IT::NotInteractable;
}

}  // namespace

// --- Paint roller ---

PaintRollerToolController::PaintRollerToolController() = default;

void PaintRollerToolController::ReadFields(const engine::Json& fields) {
    m_rollerMesh.Read(fields, "RollerMeshRenderer");
}

void PaintRollerToolController::OnInit() {
    if (engine::MeshRenderer* mesh = RollerMeshRenderer()) {
        m_rollerMaterial = mesh->GetMaterial();
    }
    m_charges = 0;
    // White at scale 1 is also the look PrepareStroke aims for on the last charge, so a new roller
    // and a spent one look the same.
    SetLook(engine::Color::White(), engine::Vector3(1.0f, 1.0f, 1.0f));
}

void PaintRollerToolController::OnItemSet() {
    // The cast drops the fraction, so a coefficient of 4.9 gives 4 strokes. Charges already on the
    // roller are not touched; the new maximum counts from the next take.
    m_maxCharges = static_cast<int>(HeldCoefficient(*this));
}

void PaintRollerToolController::SetInteractState(bool interact) {
    TargetingToolController::SetInteractState(interact);
    // Makes the next update scan at once, on press and on release, instead of waiting out the
    // running period.
    m_scanTimer = 0.0f;
}

void PaintRollerToolController::OnUpdate(float dt) {
    m_scanTimer -= dt;
    if (m_scanTimer <= 0.0f) {
        // Rewound before the scan, not after it: a refusal inside ScanTarget can call
        // SetInteractState, whose zeroed timer must survive so that the next update scans again.
        m_scanTimer = InteractState() ? kUseScanPeriod : kIdleScanPeriod;
        ScanTarget();
    }
    IInteractiveObject* target = Target();
    if (!InteractState() || target == nullptr) {
        return;
    }
    const float progress = target->UpdateInteract(dt);
    SendInteractProgress(progress);
    // Only painting moves the look with progress; a take from a bucket animates it in TakePaint.
    // At progress 0.5 the mesh is halfway between the two looks fixed by PrepareStroke.
    if (m_toolFlag == IT::PaintRoller && progress > 0.0f && progress < 1.0f) {
        SetLook(engine::Color::Lerp(m_strokeStartColor, m_strokeEndColor, progress),
                engine::Vector3::Lerp(m_strokeStartScale, m_strokeEndScale, progress));
    }
    // Target() is read again because the calls above may have released or replaced the target;
    // only one still held may be completed, or a charge would be spent on the wrong object.
    if (progress >= 1.0f && Target() == target) {
        CompleteTarget(*target);
    }
}

void PaintRollerToolController::PrepareStroke() {
    // k is how empty the roller will look after this stroke. With 4 charges at most, the strokes
    // begun at 4, 3, 2 and 1 charges end at 0.25, 0.5, 0.75 and 1. The charge is taken off only in
    // CompleteTarget, hence the - 1 here. The test for charges below 1 also keeps the division
    // away from an unloaded roller.
    const float k =
        m_charges < 1 ? 0.0f
                      : 1.0f - static_cast<float>(m_charges - 1) / static_cast<float>(m_maxCharges);
    // Starting from the look on screen, not from a computed one, avoids a jump when the previous
    // stroke broke off partway.
    m_strokeStartColor = CurrentColor();
    m_strokeStartScale = CurrentScale();
    m_strokeEndColor = engine::Color::Lerp(m_loadedColor, engine::Color::White(), k);
    m_strokeEndScale = engine::Vector3::Lerp(m_fullScale, engine::Vector3(1.0f, 1.0f, 1.0f), k);
}

void PaintRollerToolController::ScanTarget() {
    engine::SceneObject* object = AimedObject(*this);
    if (object == nullptr) {
        SetTarget(nullptr, nullptr);
        return;
    }
    if (object == ObjectOf(Target())) {
        return;  // The running work goes on.
    }
    auto* target = object->GetComponent<IInteractiveObject>();
    if (!Interactable(target)) {
        m_canInteract = false;
        SetTarget(nullptr, nullptr);
        return;
    }
    const InteractionToolFlags type = target->InteractiveType();
    // The flags are tested as bits and in this order, so an object that carries both is handled as
    // a surface.
    if (type & IT::PaintRoller) {
        ScanSurface(*object, *target);
    } else if (type & IT::PaintBucket) {
        ScanBucket(*object, *target);
    } else {
        Refuse(GetWrongToolHint(type), false);
    }
}

void PaintRollerToolController::ScanSurface(engine::SceneObject& object,
                                            IInteractiveObject& target) {
    m_canGetPaintFromBucket = false;
    const auto* surface = object.GetComponent<InteractiveSurface>();
    if (surface == nullptr) {
        // Something that takes paint without being a surface (a link to one): nothing to read.
        Refuse("", true);
        return;
    }
    // The order of the checks decides which hint wins: open holes are reported before an empty
    // roller, and both before whether the paint fits.
    if (!surface->AllHolesPuttied()) {
        Refuse(kNeedPlowHoles, true);
        return;
    }
    if (m_charges <= 0) {
        Refuse(kNeedPaint, true);
        return;
    }
    // A surface whose holes are all puttied takes any loaded paint: neither the building part nor
    // the paint already applied is checked.
    if (surface->HasHoles()) {
        Accept(object, target, IT::PaintRoller, m_loadedPaint);
        return;
    }
    // The null template stands in when no paint was taken, so the checks below need no null test
    // of their own.
    const ItemBase& paint = m_loadedPaint != nullptr ? *m_loadedPaint : ItemBase::NullTemplate();
    if (ListsBuildingPart(paint, surface->Part)) {
        if (paint.Name() != surface->AppliedItem().Name()) {
            Accept(object, target, IT::PaintRoller, m_loadedPaint);
        } else {
            Refuse(kAlreadyPainted, true);
        }
        return;
    }
    Refuse(kCantApplyHere, true);
}

void PaintRollerToolController::ScanBucket(engine::SceneObject& object,
                                           IInteractiveObject& target) {
    const auto* bucket = object.GetComponent<IPaintBucket>();
    if (bucket == nullptr) {
        // Takes the bucket flag without being a bucket: nothing to take from.
        Refuse("", false);
        return;
    }
    // Both conditions must hold to refuse. A full roller may still switch to another colour, and a
    // half-used one may top up with the same colour.
    if (SameColor(bucket->PaintColor(), m_loadedColor) && m_charges == m_maxCharges) {
        Refuse(kRollerFull, false);
        return;
    }
    m_canGetPaintFromBucket = true;
    if (bucket->CurrentRetries() <= 0) {
        Refuse(kPaintIsOver, false);
        return;
    }
    // Begins the bucket even when the tool is not in use; in use, OnTargetSet begins it as well
    // once Accept has set the target.
    target.BeginInteract(HeldCoefficient(*this), IT::PaintBucket, nullptr);
    Accept(object, target, IT::PaintBucket, nullptr);
}

void PaintRollerToolController::Accept(engine::SceneObject& object, IInteractiveObject& target,
                                       InteractionToolFlags flag, const ItemBase* item) {
    // The pending pair must be written before SetTarget, because OnTargetSet reads it to begin the
    // work.
    m_pendingFlag = flag;
    m_pendingItem = item;
    SetTarget(&object, &target);
    SetInteractionHint(true, target.GetHint(flag));
}

void PaintRollerToolController::Refuse(const std::string& key, bool stop) {
    // Ending the use goes through this class's SetInteractState, so it also zeroes the scan timer.
    // With stop false, a held button stays in force and work can begin as soon as a workable
    // object is aimed at.
    if (stop && InteractState()) {
        SetInteractState(false);  // Releases the target too.
    } else {
        SetTarget(nullptr, nullptr);
    }
    m_canInteract = false;
    SetInteractionHint(true, key);
}

void PaintRollerToolController::OnTargetSet(IInteractiveObject& target) {
    m_toolFlag = m_pendingFlag;
    m_canInteract = true;
    if (InteractState()) {
        target.BeginInteract(HeldCoefficient(*this), m_toolFlag, m_pendingItem);
    }
}

void PaintRollerToolController::CompleteTarget(IInteractiveObject& target) {
    // The flag has to be read before the target is released below, since OnTargetCleared sets it
    // back to -1.
    if (m_toolFlag == IT::PaintRoller) {
        --m_charges;
        target.CompleteInteract();
    } else if (m_toolFlag == IT::PaintBucket) {
        TakePaint(target);
    }
    SetTarget(nullptr, nullptr);
}

void PaintRollerToolController::TakePaint(IInteractiveObject& bucket) {
    engine::SceneObject* object = ObjectOf(&bucket);
    const IPaintBucket* paint = object != nullptr ? object->GetComponent<IPaintBucket>() : nullptr;
    if (paint != nullptr) {
        // Taken from the bucket before CompleteInteract runs, so the load does not depend on what
        // completion does to the bucket.
        m_loadedPaint = &paint->MainItem();
        m_loadedColor = m_loadedPaint->SurfaceProperties().Color;
    }
    bucket.CompleteInteract();
    if (m_rollerMaterial != nullptr) {
        // The callbacks hold their own shared pointer, which keeps the material alive for as long
        // as the tween may call them.
        std::shared_ptr<engine::Material> material = m_rollerMaterial;
        engine::Tweens::Colour(
            GetRuntime(), [material] { return material->GetMainColor(); },
            [material](const engine::Color& color) { material->SetMainColor(color); },
            m_loadedColor, kLoadLookTime)
            .SetLink(*this);
    }
    if (engine::MeshRenderer* mesh = RollerMeshRenderer()) {
        engine::Tweens::Scale(mesh->GetTransform(), m_fullScale, kLoadLookTime);
    }
    // A take fills up to the maximum and does not add: 1 charge left of 4 becomes 4, not 5.
    m_charges = m_maxCharges;
}

// Colour and scale are applied independently, so a view with no mesh or no material just skips
// that half.
void PaintRollerToolController::SetLook(const engine::Color& color, const engine::Vector3& scale) {
    if (m_rollerMaterial != nullptr) {
        m_rollerMaterial->SetMainColor(color);
    }
    if (engine::MeshRenderer* mesh = RollerMeshRenderer()) {
        mesh->GetTransform().SetLocalScale(scale);
    }
}

engine::Color PaintRollerToolController::CurrentColor() const {
    return m_rollerMaterial != nullptr ? m_rollerMaterial->GetMainColor() : engine::Color::White();
}

engine::Vector3 PaintRollerToolController::CurrentScale() const {
    const engine::MeshRenderer* mesh = RollerMeshRenderer();
    return mesh != nullptr ? mesh->GetTransform().LocalScale() : engine::Vector3(1.0f, 1.0f, 1.0f);
}

// --- Putty knife ---

void PuttyKnifeToolController::ReadFields(const engine::Json& fields) {
    m_puttyMesh.Read(fields, "KnifePuttyMeshRenderer");
}

void PuttyKnifeToolController::OnInit() {
    const ItemTemplatesProvider& items = ItemTemplatesProvider::Instance();
    m_puttyWall = &items.GetItem(kPuttyWallItem);
    m_puttyHole = &items.GetItem(kPuttyHoleItem);
    if (engine::MeshRenderer* lump = KnifePuttyMeshRenderer()) {
        // The lump wears the wall putty's material for both jobs, filling holes included; with no
        // material named it keeps its own.
        const std::string& material = m_puttyWall->SurfaceProperties().Material;
        if (!material.empty()) {
            lump->SetSharedMaterial(LoadSurfaceMaterial(material));
        }
    }
    ShowLump(false);
}

void PuttyKnifeToolController::ScanTarget() {
    engine::SceneObject* object = AimedObject(*this);
    if (object == nullptr) {
        SetTarget(nullptr, nullptr);
        return;
    }
    if (object == ObjectOf(Target())) {
        return;
    }
    auto* target = object->GetComponent<IInteractiveObject>();
    if (!Interactable(target)) {
        // Aiming at something unworkable ends the use, while aiming at nothing, above, only
        // releases the target and leaves the use on.
        Stop();
        m_canInteract = false;
        SetTarget(nullptr, nullptr);
        return;
    }
    const InteractionToolFlags type = target->InteractiveType();
    if (type & IT::PuttyKnife) {
        m_canGetPuttyFromBucket = false;
        // Chosen before the target is accepted, because OnTargetSet starts whichever loop is named
        // here.
        m_loopSound = kPlasteringSound;
        ScanPutty(*object, *target);
    } else if (type & IT::PuttyBucket) {
        m_loopSound = kGetPuttySound;
        // The knife holds a single load, so a loaded one is turned away from the bucket and its
        // use ends.
        if (m_hasPutty) {
            Refuse("", true);
        } else {
            m_canGetPuttyFromBucket = true;
            Accept(*object, *target, IT::PuttyBucket, nullptr);
        }
    } else {
        Refuse(GetWrongToolHint(type), true);
    }
}

void PuttyKnifeToolController::ScanPutty(engine::SceneObject& object, IInteractiveObject& target) {
    const auto* surface = object.GetComponent<InteractiveSurface>();
    if (surface == nullptr) {
        // Without a surface the object may be a single hole. A loaded knife fills it unless it is
        // already in its putty state; an empty knife is asked to fetch putty in either case.
        const auto* hole = object.GetComponent<WallHole>();
        if (hole == nullptr) {
            Refuse("", false);
        } else if (m_hasPutty && !hole->InPuttyState) {
            Accept(object, target, IT::PuttyKnife, m_puttyHole);
        } else if (m_hasPutty) {
            Refuse(kAlreadyPlugged, false);
        } else {
            Refuse(kNeedPutty, false);
        }
        return;
    }
    // Open holes are reported before a missing load. A surface with puttied holes then skips the
    // building part check, as with the roller.
    if (!surface->AllHolesPuttied()) {
        Refuse(kNeedPlowHoles, false);
    } else if (!m_hasPutty) {
        Refuse(kNeedPutty, false);
    } else if (surface->HasHoles()) {
        Accept(object, target, IT::PuttyKnife, m_puttyWall);
    } else if (ListsBuildingPart(*m_puttyWall, surface->Part)) {
        // The names are compared so that a load is not wasted on a surface that already has this
        // putty.
        if (m_puttyWall->Name() != surface->AppliedItem().Name()) {
            Accept(object, target, IT::PuttyKnife, m_puttyWall);
        } else {
            Refuse(kAlreadyPlugged, false);
        }
    } else {
        Refuse(kCantApplyHere, false);
    }
}

void PuttyKnifeToolController::Accept(engine::SceneObject& object, IInteractiveObject& target,
                                      InteractionToolFlags flag, const ItemBase* item) {
    m_pendingFlag = flag;
    m_pendingItem = item;
    SetTarget(&object, &target);
    SetInteractionHint(true, target.GetHint(flag));
}

void PuttyKnifeToolController::Refuse(const std::string& key, bool stop) {
    if (stop) {
        Stop();
    }
    m_canInteract = false;
    SetTarget(nullptr, nullptr);
    SetInteractionHint(true, key);
}

void PuttyKnifeToolController::Stop() {
    // The guard keeps a refusal that comes while the tool is idle from switching the state again.
    if (InteractState()) {
        SetInteractState(false);
    }
}

void PuttyKnifeToolController::OnTargetSet(IInteractiveObject& target) {
    m_toolFlag = m_pendingFlag;
    m_canInteract = true;
    if (!InteractState()) {
        return;
    }
    // A loop already running is kept rather than started twice.
    if (!m_loopPlaying) {
        if (SoundManager* sounds = SoundManager::Instance()) {
            sounds->PlaySound(m_loopSound, 0.0f, kLoopVolume, true);
        }
        // Remembered apart from m_loopSound, which a scan can change while the old loop still
        // plays: moving from a wall to a bucket names the bucket's sound before "plastering" has
        // been stopped.
        m_startedLoop = m_loopSound;
        m_loopPlaying = true;
    }
    target.BeginInteract(HeldCoefficient(*this), m_toolFlag, m_pendingItem);
}

void PuttyKnifeToolController::CompleteTarget(IInteractiveObject& target) {
    // Once stopped here, the StopLoop call made when the target clears finds nothing playing and
    // returns.
    StopLoop();
    // One fill uses up the whole load and one take restores it, with the lump shown or hidden to
    // match. The flag is read before SetTarget clears it.
    if (m_toolFlag == IT::PuttyKnife) {
        m_hasPutty = false;
        ShowLump(false);
    } else if (m_toolFlag == IT::PuttyBucket) {
        m_hasPutty = true;
        ShowLump(true);
    }
    target.CompleteInteract();
    SetTarget(nullptr, nullptr);
}

void PuttyKnifeToolController::ShowLump(bool show) const {
    if (engine::MeshRenderer* lump = KnifePuttyMeshRenderer()) {
        lump->SetEnabled(show);
    }
}

// Stops the loop that was started, only while it plays: stopping a silent sound would only warn.
void PuttyKnifeToolController::StopLoop() {
    if (!m_loopPlaying) {
        return;
    }
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->StopSound(m_startedLoop, 0.0f);
    }
    m_loopPlaying = false;
}

}  // namespace game
