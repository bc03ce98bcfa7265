/*
 * Changes the finish of one surface, over time through a tool or at once when a record is loaded.
 * BeginInteract chooses a process and its duration, UpdateInteract advances it, and
 * CompleteInteract or CancelInteract ends it; m_process holds the one that is running. ApplyItem
 * is where the applied item, the surface state and the renderer's material change together and the
 * holes go. Init or Load has to run first, since both fill the component handles that the material
 * change and the grid area depend on.
 */
#include "house/surfaces/InteractiveSurface.h"

#include <algorithm>
#include <utility>

#include "core/events/GameEvents.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/mess/WallHole.h"
#include "house/surfaces/SurfaceEvents.h"
#include "house/surfaces/SurfaceMaterials.h"
#include "house/surfaces/SurfaceProcess.h"

namespace game {

namespace IT = InteractionTool;

// Starting on the null template keeps m_appliedItem non-null, so AppliedItem can be dereferenced
// even before Init or Load.
InteractiveSurface::InteractiveSurface() : m_appliedItem(&ItemBase::NullTemplate()) {}

// Defined here because the header only forward-declares SurfaceProcess, and destroying the
// unique_ptr needs the complete type.
InteractiveSurface::~InteractiveSurface() = default;

const std::shared_ptr<engine::Material>& InteractiveSurface::MergeMaterial() {
    static std::shared_ptr<engine::Material> merge;
    if (merge == nullptr) {
        merge = LoadSurfaceMaterial(kMergeMaterialName);
    }
    if (merge == nullptr) {
        // Blends still draw: a plain material takes the blended colour.
        engine::Log::Warning(std::string(kMergeMaterialName) +
                             " is not available; a plain material is used");
        // Stored in the same static as a loaded material would be, so later calls return it
        // without another load or warning.
        merge = std::make_shared<engine::Material>("Standard");
        merge->name = kMergeMaterialName;
    }
    return merge;
}

InteractionToolFlags InteractiveSurface::InteractiveType() const {
    // Brick is tested before the holes, so a brick surface with holes still answers BrickSurface.
    if (CurrentSurfaceState == SurfaceState::Brick) {
        return IT::BrickSurface;
    }
    return HasHoles() ? IT::FinishedSurfaceWithHoles : IT::FinishedSurface;
}

std::string InteractiveSurface::GetHint(InteractionToolFlags tool) const {
    if (CurrentSurfaceState == SurfaceState::Brick) {
        return "ui-hint_to_putty";
    }
    if (tool & IT::PaintRoller) {
        return "ui-hint_to_paint";
    }
    if (tool & IT::Wallpaper) {
        return "ui-hint_to_stick_wallpaper";
    }
    if (tool & IT::Tile) {
        return "ui-hint_put_the_tiles";
    }
    return {};
}

float InteractiveSurface::GridArea() const {
    if (!m_baker) {
        return 0.0f;
    }
    const TileGrid* grid = m_baker->GetGrid();
    return grid != nullptr ? grid->Area() : 0.0f;
}

void InteractiveSurface::BeginInteract(float, InteractionToolFlags tool, const ItemBase* item) {
    // A replaced process is cancelled so that a paint blend never leaves the merge material on.
    CancelInteract();
    const ItemBase& applied = item != nullptr ? *item : ItemBase::NullTemplate();
    if (tool & (IT::PaintRoller | IT::PuttyKnife)) {
        const float area = GridArea();
        // Written as a negated comparison so that a NaN area is refused along with zero. The
        // earlier process is already cancelled by now, so none is running after this return.
        if (!(area > 0.0f)) {
            engine::Log::Warning("Surface " + Name() + " has no area; nothing is applied");
            return;
        }
        if (tool & IT::PaintRoller) {
            // An area of 0.05 gives 0.1 s, 3 gives 3 s and 12 gives 5 s.
            const float duration = std::clamp(area, kMinPaintTime, kMaxPaintTime);
            if (CurrentSurfaceState == SurfaceState::Paint) {
                std::shared_ptr<engine::Material> own =
                    m_renderer ? m_renderer->SharedMaterial() : nullptr;
                // A surface painted in the scene, with no item applied, blends from its own
                // material's colour.
                const engine::Color from = m_appliedItem->IsNull()
                                               ? MaterialMainColor(own.get())
                                               : m_appliedItem->SurfaceProperties().Color;
                // The starting colour is worked out in a statement of its own because own is moved
                // away in this call.
                m_process = std::make_unique<SurfacePaintBlendProcess>(*this, duration, applied,
                                                                       from, std::move(own));
            } else {
                m_process = std::make_unique<SurfaceApplyProcess>(*this, duration, applied);
            }
            return;
        }
    }
    // Putty that passed the area check also arrives here: its area only decides whether it may
    // start, and its time is the fixed 1 s.
    const float duration = (tool & IT::Tile) ? kTileTime : kOtherToolTime;
    m_process = std::make_unique<SurfaceApplyProcess>(*this, duration, applied);
}

float InteractiveSurface::UpdateInteract(float dt) {
    // Without a process the answer is 1, whether none was started, the surface refused it or it
    // has already ended.
    return m_process ? m_process->Advance(dt) : 1.0f;
}

void InteractiveSurface::CompleteInteract() {
    // Ownership leaves m_process before Complete runs, so ProcessRunning is already false inside
    // it, a nested BeginInteract can't destroy the process in use, and a second call does nothing.
    if (std::unique_ptr<SurfaceProcess> process = std::move(m_process)) {
        process->Complete();
    }
}

void InteractiveSurface::CancelInteract() {
    if (std::unique_ptr<SurfaceProcess> process = std::move(m_process)) {
        process->Cancel();
    }
}

void InteractiveSurface::CacheComponents() {
    (void)MergeMaterial();
    // The handles are looked up again on each call and the applied item is reset, so this must
    // come before ApplyItem, as it does in Load.
    m_renderer = GetComponent<engine::MeshRenderer>();
    m_meshFilter = GetComponent<engine::MeshFilter>();
    m_baker = GetComponent<TileSurfaceBaker>();
    m_appliedItem = &ItemBase::NullTemplate();
}

void InteractiveSurface::Init() {
    CacheComponents();
}

void InteractiveSurface::Load(const SurfaceSaveModel& record) {
    CacheComponents();
    // The whole record is kept, not just its item, because BuildSaveModel later returns this copy
    // with only CurrentItem changed.
    m_record = record;
    // Unfinished in the save: the scene's finish stays, rather than becoming brick.
    if (!record.CurrentItem.Template().IsNull()) {
        ApplyItem(record.CurrentItem.Template(), false);
    }
}

void InteractiveSurface::ApplyItem(const ItemBase& item, bool raiseEvent) {
    const ItemBase& applied =
        item.IsNull() ? ItemTemplatesProvider::Instance().GetItem(kBrickItem) : item;
    const SurfaceState type = applied.SurfaceProperties().SurfaceType;
    // The holes go before the state changes, so code that runs during their destruction still sees
    // the old finish on this surface.
    if (HasHoles()) {
        DestroyHoles();
    }
    CurrentSurfaceState = type;
    // Only the address is kept, so the item must outlive its use as this surface's finish.
    m_appliedItem = &applied;
    const std::string& material = applied.SurfaceProperties().Material;
    // An item that names no material leaves the renderer as it is, though the state and applied
    // item have changed.
    if (!material.empty() && m_renderer) {
        m_renderer->SetSharedMaterial(LoadSurfaceMaterial(material));
    }
    // Raised last, so that listeners find the new state, item and material in place.
    if (raiseEvent) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::HouseEvents,
            GameEventMessage(GameEventChannel::HouseEvents,
                             std::string(SurfaceEvents::SurfaceChanged), this));
    }
}

const SurfaceSaveModel& InteractiveSurface::BuildSaveModel() {
    if (!m_record) {
        m_record.emplace();
    }
    // A real finish replaces the item the record was loaded with, an unknown name included. The
    // returned reference is to the member itself, so a later Load changes what it shows.
    if (!m_appliedItem->IsNull()) {
        m_record->CurrentItem = *m_appliedItem;
    }
    return *m_record;
}

void InteractiveSurface::SetHoles(std::vector<WallHole*> holes) {
    // The previous holes are only dropped from the list here, not destroyed.
    m_holes.clear();
    for (WallHole* hole : holes) {
        if (hole != nullptr) {
            m_holes.emplace_back(hole);
        }
    }
}

void InteractiveSurface::DestroyHoles() {
    // Taken out first: listeners of "HoleDestroy" may ask this surface about its holes.
    std::vector<engine::Handle<WallHole>> holes = std::exchange(m_holes, {});
    for (engine::Handle<WallHole>& hole : holes) {
        // A handle may be empty by now if its hole was already gone.
        if (hole) {
            hole->Destroy();
        }
    }
}

bool InteractiveSurface::HasHoles() const {
    return std::any_of(m_holes.begin(), m_holes.end(), [](const engine::Handle<WallHole>& hole) {
        return static_cast<bool>(hole);
    });
}

bool InteractiveSurface::AllHolesPuttied() const {
    // An empty list gives true, and holes that no longer exist do not count against it.
    return std::all_of(m_holes.begin(), m_holes.end(), [](const engine::Handle<WallHole>& hole) {
        return !hole || hole->InPuttyState;
    });
}

std::vector<WallHole*> InteractiveSurface::Holes() const {
    std::vector<WallHole*> live;
    for (const engine::Handle<WallHole>& hole : m_holes) {
        if (hole) {
            live.push_back(hole.Get());
        }
    }
    return live;
}

void InteractiveSurface::ReadFields(const engine::Json& fields) {
    // A name that does not parse leaves the member at the value it had.
    if (const auto part =
            ParseBuildingPart(JsonExtensions::GetString(fields, "BuildingPart", ""))) {
        Part = *part;
    }
    if (const auto state =
            ParseSurfaceState(JsonExtensions::GetString(fields, "CurrentSurfaceState", ""))) {
        CurrentSurfaceState = *state;
    }
}

}  // namespace game
