#pragma once

#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "house/interaction/InteractionContract.h"
#include "house/records/HouseSaveRecords.h"

namespace engine {
class MeshCollider;
}  // namespace engine

namespace game {

class DecalProjector;

// A hole in a wall, drawn as a decal. Open, it takes the putty knife (512); puttied, it shows a
// putty patch in the hole's outline, is no longer interactable (1) and its collider is off. It
// goes away only when a finish covers its wall (Destroy, called by the surface).
class WallHole : public engine::Component, public IInteractiveObject {
public:
    static constexpr float kDefaultInteractTime = 2.0f;
    // The item whose surface material is the putty patch.
    static constexpr const char* kPuttyItem = "putty_hole";
    // The texture of the patch material that takes the hole's outline.
    static constexpr const char* kCutoutTexture = "_CutoutTexture";

    bool InPuttyState = false;
    float InteractTime = kDefaultInteractTime;

    // A new hole: a fresh record with the resource name, the wall's id and the current pose.
    void InitNew(const std::string& resourceName, const std::string& surfaceId);
    // A stored hole; puttied without an event when the record says so.
    void Restore(const WallHoleSaveModel& record);
    // The record as stored (holes never move).
    const WallHoleSaveModel& Record() const { return m_record; }

    // Puttying; nothing when already puttied. Raises "HoleClosed" on HouseEvents when asked.
    void Putty(bool raiseEvent);
    // Raises "HoleDestroy" on HouseEvents, then destroys the hole's object.
    void Destroy();

    InteractionToolFlags InteractiveType() const override;
    std::string GetHint(InteractionToolFlags tool) const override;
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    void CompleteInteract() override;
    void CancelInteract() override {}
    float UpdateInteract(float dt) override;

    float Remaining() const { return m_remaining; }

private:
    void CacheComponents();
    void ApplyPuttyLook();

    float m_remaining = 0.0f;
    float m_rate = 1.0f;
    WallHoleSaveModel m_record;
    engine::Handle<engine::MeshRenderer> m_renderer;
    engine::Handle<engine::MeshCollider> m_collider;
    engine::Handle<DecalProjector> m_projector;
};

}  // namespace game
