#include "house/mess/WallHole.h"

#include <algorithm>

#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/decals/DecalProjector.h"
#include "house/mess/InteractProgress.h"
#include "house/mess/MessEvents.h"
#include "house/surfaces/SurfaceMaterials.h"

namespace game {

namespace {

// The putty patch material, loaded on first use; tried again while it could not be loaded.
std::shared_ptr<engine::Material>& PuttyMaterial() {
    static std::shared_ptr<engine::Material> material;
    if (material == nullptr) {
        const ItemBase& putty = ItemTemplatesProvider::Instance().GetItem(WallHole::kPuttyItem);
        if (!putty.SurfaceProperties().Material.empty()) {
            material = LoadSurfaceMaterial(putty.SurfaceProperties().Material);
        }
    }
    return material;
}

}  // namespace

void WallHole::CacheComponents() {
    m_renderer = GetComponent<engine::MeshRenderer>();
    m_collider = GetComponent<engine::MeshCollider>();
    m_projector = GetComponent<DecalProjector>();
}

void WallHole::InitNew(const std::string& resourceName, const std::string& surfaceId) {
    CacheComponents();
    m_record = WallHoleSaveModel();
    InPuttyState = false;
    m_record.PrefabName = resourceName;
    m_record.SurfaceId = surfaceId;
    m_record.Position = GetTransform().Position();
    m_record.Rotation = GetTransform().LocalEulerAngles();
    m_record.IsPuttied = false;
}

void WallHole::Restore(const WallHoleSaveModel& record) {
    CacheComponents();
    m_record = record;
    if (record.IsPuttied) {
        // Putty reads the flag to skip a hole already puttied; a restored one is not yet.
        m_record.IsPuttied = false;
        Putty(false);
    }
}

void WallHole::Putty(bool raiseEvent) {
    if (InPuttyState) {
        return;
    }
    InPuttyState = true;
    m_record.IsPuttied = true;
    ApplyPuttyLook();
    if (m_collider) {
        m_collider->SetEnabled(false);
    }
    if (raiseEvent) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::HouseEvents,
            GameEventMessage(GameEventChannel::HouseEvents, std::string(MessEvents::HoleClosed),
                             this));
    }
}

void WallHole::ApplyPuttyLook() {
    const std::shared_ptr<engine::Material>& putty = PuttyMaterial();
    if (!m_renderer || putty == nullptr) {
        return;
    }
    m_renderer->SetSharedMaterial(putty);
    // The renderer's own copy takes the hole's outline, so the patch has the hole's shape.
    if (std::shared_ptr<engine::Material> own = m_renderer->GetMaterial()) {
        own->SetTexture(kCutoutTexture,
                        MaterialMainTexture(m_projector ? m_projector->Material.get() : nullptr));
    }
}

void WallHole::Destroy() {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::HouseEvents, std::string(MessEvents::HoleDestroy),
                         this));
    if (IsAlive()) {
        GetRuntime().Destroy(&Object());
    }
}

InteractionToolFlags WallHole::InteractiveType() const {
    return InPuttyState ? InteractionTool::NotInteractable : InteractionTool::PuttyKnife;
}

std::string WallHole::GetHint(InteractionToolFlags) const {
    return "ui-hint_to_putty";
}

void WallHole::BeginInteract(float coefficient, InteractionToolFlags, const ItemBase*) {
    m_rate = coefficient;
    m_remaining = InteractTime;
}

float WallHole::UpdateInteract(float dt) {
    if (InPuttyState) {
        return 0.0f;
    }
    return RatedProgress(m_remaining, m_rate, InteractTime, dt);
}

void WallHole::CompleteInteract() {
    Putty(true);
}

}  // namespace game
