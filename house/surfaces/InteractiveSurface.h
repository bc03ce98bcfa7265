#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "house/interaction/InteractionContract.h"
#include "house/records/HouseSaveRecords.h"

namespace game {

class RoomController;
class SurfaceProcess;
class TileSurfaceBaker;
class WallHole;

// The finish of one wall, floor or ceiling: the applied item (a paint, a wallpaper, a tile, bare
// brick), what the tools may do to it, the timed finishing process (with a colour blend on the
// shared merge material when a painted surface is repainted), the holes on it and its record.
//
// Tool times: paint lasts the surface's grid area in square metres as seconds, clamped to
// [0.1, 5]; tile 3.5 s; putty and wallpaper 1 s. A surface with no grid area refuses paint and
// putty (nothing starts and nothing is applied). Finishing by a tool raises "SurfaceChanged" on
// HouseEvents with the surface as data, once per completed process; loading does not.
class InteractiveSurface : public engine::Component, public IInteractiveObject {
public:
    static constexpr const char* kMergeMaterialName = "paint_merge_material";
    // The item applied in place of the null template.
    static constexpr const char* kBrickItem = "brick_wall";
    // Merge material properties besides "_Color": the blend's progress and the textures it
    // blends from and to.
    static constexpr const char* kBlendProperty = "_Blend";
    static constexpr const char* kBlendFromTexture = "_MainTex";
    static constexpr const char* kBlendToTexture = "_BlendTex";
    static constexpr float kMinPaintTime = 0.1f;
    static constexpr float kMaxPaintTime = 5.0f;
    static constexpr float kTileTime = 3.5f;
    static constexpr float kOtherToolTime = 1.0f;

    InteractiveSurface();
    ~InteractiveSurface() override;

    BuildingPart Part = BuildingPart::Wall;
    // The kind of finish now on the surface; as the scene sets it until an item is applied.
    SurfaceState CurrentSurfaceState = SurfaceState::Brick;
    const ItemBase& AppliedItem() const { return *m_appliedItem; }

    // The material every paint blend shows, shared by all surfaces; loaded on first use (a
    // plain material of that name when the asset manager has none).
    static const std::shared_ptr<engine::Material>& MergeMaterial();

    InteractionToolFlags InteractiveType() const override;
    std::string GetHint(InteractionToolFlags tool) const override;
    // A process still running is cancelled first, so its preview is undone.
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    float UpdateInteract(float dt) override;
    void CompleteInteract() override;
    void CancelInteract() override;
    bool ProcessRunning() const { return m_process != nullptr; }

    void CacheComponents();
    // For a surface without a stored record: keeps its scene finish.
    void Init();
    // Keeps the record and applies its item without an event. A record that names no known
    // item (the surface was never finished, or the item is unknown) keeps the scene's finish.
    void Load(const SurfaceSaveModel& record);
    // The null template applies "brick_wall". Any finish removes the holes on the surface.
    void ApplyItem(const ItemBase& item, bool raiseEvent);
    // The record with the applied item; an unfinished surface keeps the record's item (none, or
    // an unknown name).
    const SurfaceSaveModel& BuildSaveModel();

    void SetHoles(std::vector<WallHole*> holes);
    // WallHole::Destroy on every hole, then the list is empty.
    void DestroyHoles();
    bool HasHoles() const;
    bool AllHolesPuttied() const;
    // The live holes.
    std::vector<WallHole*> Holes() const;

    void SetParentRoom(RoomController* room) { m_parentRoom = room; }
    RoomController* ParentRoom() const { return m_parentRoom; }

    engine::MeshRenderer* Renderer() const { return m_renderer.Get(); }
    engine::MeshFilter* MeshFilter() const { return m_meshFilter.Get(); }
    TileSurfaceBaker* Baker() const { return m_baker.Get(); }
    // Square metres of the surface's placement grid; 0 without one.
    float GridArea() const;

    void ReadFields(const engine::Json& fields) override;

private:
    const ItemBase* m_appliedItem;
    std::unique_ptr<SurfaceProcess> m_process;
    std::optional<SurfaceSaveModel> m_record;
    std::vector<engine::Handle<WallHole>> m_holes;
    RoomController* m_parentRoom = nullptr;  // The room outlives its pieces.
    engine::Handle<engine::MeshRenderer> m_renderer;
    engine::Handle<engine::MeshFilter> m_meshFilter;
    engine::Handle<TileSurfaceBaker> m_baker;
};

}  // namespace game
