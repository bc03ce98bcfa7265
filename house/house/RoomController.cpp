/*
 * Builds a room's state from a save record or from nothing, keeps it current while the house is
 * played, and writes it back into a record. InitFresh and Load both run CollectPieces first, give
 * each piece its state before binding it to the room, and collect the placers, which is also where
 * the room subscribes to HouseEvents. From then on OnGameEvent drops mess reported as destroyed,
 * while the counts, the lists and BuildSaveModel look only at handles that are still live.
 * Teardown and OnDestroy end the subscription.
 */
#include "house/house/RoomController.h"

#include <map>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "house/decals/DecalProjector.h"
#include "house/items/InteriorPlacer.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessEvents.h"
#include "house/mess/MessSpawning.h"
#include "house/mess/WallHole.h"

namespace game {

namespace {

// Each decal draws its own distance from this range, so two decals on one surface rarely share a
// value.
constexpr float kMinPushDistance = 0.001f;
constexpr float kMaxPushDistance = 0.002f;

// Builds the decal of a restored dirt spot or hole on the one mesh of its surface.
void BuildDecal(engine::Component& decal, engine::MeshFilter* meshFilter) {
    auto* projector = decal.GetComponent<DecalProjector>();
    // A decal skipped here is still added to the room's lists by the callers, so it counts as mess
    // and is saved like the others.
    if (projector == nullptr || meshFilter == nullptr) {
        return;
    }
    projector->PushDistance = engine::Random::Range(kMinPushDistance, kMaxPushDistance);
    engine::MeshFilter* const targets[] = {meshFilter};
    projector->Build(targets);
}

// A destroyed object can leave a dead handle behind until its message arrives or the list is
// cleared, so the size of the list is not the count: three handles with one dead give 2.
template <class T>
int CountLive(const std::vector<engine::Handle<T>>& handles) {
    int count = 0;
    for (const engine::Handle<T>& handle : handles) {
        count += handle ? 1 : 0;
    }
    return count;
}

// Sweeps out dead handles along with the target, so a null target only tidies the list. A target
// listed twice loses both entries.
template <class T>
void RemoveEntry(std::vector<engine::Handle<T>>& handles, const T* target) {
    std::erase_if(handles, [target](const engine::Handle<T>& handle) {
        return !handle || handle.Get() == target;
    });
}

// A piece's record by id; a later record of the same id wins.
template <class Record>
std::map<std::string, const Record*> ById(const std::vector<Record>& records) {
    // The map points into records, so that vector must neither change nor go away while the map is
    // in use.
    std::map<std::string, const Record*> byId;
    for (const Record& record : records) {
        byId[record.UniqueId] = &record;
    }
    return byId;
}

// A piece without a record starts with Init, just as in a fresh room, and a record that matches no
// piece is passed over. Bind comes last in both cases.
template <class Piece, class Record>
void LoadPieces(const std::vector<Piece*>& pieces, const std::vector<Record>& records,
                RoomController* room) {
    const std::map<std::string, const Record*> byId = ById(records);
    for (Piece* piece : pieces) {
        if (const auto found = byId.find(piece->UniqueId); found != byId.end()) {
            piece->Load(*found->second);
        } else {
            piece->Init();
        }
        piece->Bind(room);
    }
}

// The records are rebuilt from the live pieces, so one that matched no piece when the room was
// loaded is gone after the next save.
template <class Piece>
void FillPieceRecords(const std::vector<Piece*>& pieces, auto& records) {
    records.clear();
    for (Piece* piece : pieces) {
        records.push_back(piece->BuildSaveModel());
    }
}

}  // namespace

void RoomController::ReadFields(const engine::Json& fields) {
    m_uniqueId = JsonExtensions::GetString(fields, "UniqueId", m_uniqueId);
}

void RoomController::Awake() {
    CollectPieces();
}

void RoomController::OnDestroy() {
    Unsubscribe();
}

// Runs its search once. Awake, InitFresh and Load all call it, so whichever comes first fills the
// lists and none depends on Awake having run. Pieces added below the room later are not picked up.
void RoomController::CollectPieces() {
    if (m_piecesCollected) {
        return;
    }
    m_piecesCollected = true;
    const auto take = [this](auto& list, auto pieces) {
        list.clear();
        for (auto* piece : pieces) {
            list.emplace_back(piece);
        }
    };
    take(m_walls, Object().GetComponentsInChildren<WallController>(true));
    take(m_floors, Object().GetComponentsInChildren<FloorController>(true));
    take(m_ceilings, Object().GetComponentsInChildren<CeilingController>(true));
}

// The flag keeps the registration single, because CollectInteriorPlacers calls this each time it
// runs.
void RoomController::Subscribe() {
    if (!m_subscribed) {
        GameEventsManager::Instance().Subscribe(GameEventChannel::HouseEvents, this);
        m_subscribed = true;
    }
}

void RoomController::Unsubscribe() {
    if (m_subscribed) {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::HouseEvents, this);
        m_subscribed = false;
    }
}

// Lets go of dirt and garbage handles without destroying the objects. Default doors and windows
// are not placed here; only Load does that.
void RoomController::InitFresh() {
    CollectPieces();
    m_dirtySpots.clear();
    m_garbage.clear();
    const auto init = [this](const auto& pieces) {
        for (auto* piece : pieces) {
            piece->Init();
            piece->Bind(this);
        }
    };
    init(Walls());
    init(Floors());
    init(Ceilings());
    CollectInteriorPlacers();
}

void RoomController::Load(const RoomSaveModel& record) {
    CollectPieces();
    m_saveModel = record;
    // Everything below reads the room's own copy. The maps hold pointers into its vectors, so
    // m_saveModel must not be replaced or refilled before Load is done.
    const RoomSaveModel& kept = *m_saveModel;
    const std::vector<WallController*> walls = Walls();
    const std::vector<FloorController*> floors = Floors();
    LoadPieces(walls, kept.Walls, this);
    LoadPieces(floors, kept.Floors, this);
    LoadPieces(Ceilings(), kept.Ceilings, this);

    // Dirt lies on walls and floors; a record naming no such piece is not restored.
    std::map<std::string, std::vector<const DirtySpotSaveModel*>> dirtBySurface;
    // Grouping lets each piece find its spots with one lookup. The restored order follows the
    // pieces, not the records: spots on A, B, A come back as A, A, B when A is the earlier piece.
    for (const DirtySpotSaveModel& spot : kept.DirtySpots) {
        dirtBySurface[spot.SurfaceId].push_back(&spot);
    }
    const auto restoreDirt = [&](const auto& pieces) {
        for (auto* piece : pieces) {
            const auto group = dirtBySurface.find(piece->UniqueId);
            InteractiveSurface* surface = piece->Surface();
            // Spots of a piece without a surface are not restored, and since saving reads the live
            // spots, the next record leaves them out.
            if (group == dirtBySurface.end() || surface == nullptr) {
                continue;
            }
            for (const DirtySpotSaveModel* spot : group->second) {
                RestoreDirtySpot(*spot, surface->MeshFilter());
            }
        }
    };
    restoreDirt(walls);
    restoreDirt(floors);

    std::map<std::string, std::vector<const WallHoleSaveModel*>> holesBySurface;
    for (const WallHoleSaveModel& hole : kept.Holes) {
        holesBySurface[hole.SurfaceId].push_back(&hole);
    }
    // A wall's holes are handed over as one group, because AddWallHoles passes the whole list to
    // the surface in a single SetHoles call.
    for (WallController* wall : walls) {
        const auto group = holesBySurface.find(wall->UniqueId);
        if (group != holesBySurface.end() && wall->Surface() != nullptr) {
            RestoreWallHoles(group->second, *wall->Surface());
        }
    }
    for (const GarbageSaveModel& garbage : kept.Garbage) {
        RestoreGarbage(garbage);
    }
    // Must come before the defaults are placed: PlaceDefaultPlacerItems walks the list that this
    // call fills.
    CollectInteriorPlacers();
    if (!kept.DoorAndWindowsSpawned) {
        PlaceDefaultPlacerItems(false);
    }
    if (!kept.GarageDoorsSpawned) {
        PlaceDefaultPlacerItems(true);
    }
}

// Fills only empty slots whose type is in the table for the given kind. An empty "window" slot
// gets "window_double_1" when garage is false and nothing when it is true; an occupied slot keeps
// its item.
void RoomController::PlaceDefaultPlacerItems(bool garage) {
    for (InteriorPlacer* placer : InteriorPlacers()) {
        if (!placer->IsEmpty()) {
            continue;
        }
        for (const DefaultPlacerItem& entry : kDefaultPlacerItems) {
            if (entry.garage == garage && placer->PlacerType == entry.placerType) {
                placer->PlaceItem(ItemTemplatesProvider::Instance().GetItem(entry.item), true,
                                  true);
                break;
            }
        }
    }
}

void RoomController::RestoreDirtySpot(const DirtySpotSaveModel& record,
                                      engine::MeshFilter* meshFilter) {
    engine::Transform* parent = meshFilter != nullptr ? &meshFilter->GetTransform() : nullptr;
    // The game:: prefix is required: the member function of the same name would otherwise hide the
    // free one.
    DirtySpot* spot = game::RestoreDirtySpot(record, parent, m_uniqueId);
    if (spot == nullptr) {
        return;
    }
    BuildDecal(*spot, meshFilter);
    m_dirtySpots.emplace_back(spot);
}

void RoomController::RestoreWallHoles(const std::vector<const WallHoleSaveModel*>& records,
                                      InteractiveSurface& surface) {
    std::vector<WallHole*> holes;
    for (const WallHoleSaveModel* record : records) {
        WallHole* hole = game::RestoreWallHole(*record, &surface.GetTransform());
        // A hole that could not be restored is skipped, so the surface and the room receive no
        // null entries from here.
        if (hole == nullptr) {
            continue;
        }
        BuildDecal(*hole, surface.MeshFilter());
        holes.push_back(hole);
    }
    AddWallHoles(surface, holes);
}

void RoomController::RestoreGarbage(const GarbageSaveModel& record) {
    if (GarbageItem* garbage = game::RestoreGarbage(record, &GetTransform(), m_uniqueId)) {
        m_garbage.emplace_back(garbage);
    }
}

// Duplicates are not checked: a spot added twice counts twice until it is removed.
void RoomController::AddDirtySpot(DirtySpot* spot) {
    if (spot != nullptr) {
        m_dirtySpots.emplace_back(spot);
    }
}

void RoomController::AddWallHoles(InteractiveSurface& surface,
                                  const std::vector<WallHole*>& holes) {
    // The surface gets just its own holes, while m_holes gathers those of all walls for counting
    // and saving.
    surface.SetHoles(holes);
    for (WallHole* hole : holes) {
        m_holes.emplace_back(hole);
    }
}

void RoomController::AddGarbage(GarbageItem* garbage) {
    if (garbage == nullptr) {
        return;
    }
    // The record keeps local Euler angles: under the room they are the ones it restores with.
    if (garbage->GetTransform().Parent() != &GetTransform()) {
        garbage->GetTransform().SetParent(&GetTransform(), true);
    }
    m_garbage.emplace_back(garbage);
}

// Updates the kept record in place, so a field not written here stays as it was loaded. The
// returned reference is to the room's own member, and a later call or Load changes what it shows.
const RoomSaveModel& RoomController::BuildSaveModel() {
    if (!m_saveModel) {
        m_saveModel.emplace();
        m_saveModel->RoomUniqueId = m_uniqueId;
    }
    RoomSaveModel& record = *m_saveModel;
    FillPieceRecords(Walls(), record.Walls);
    FillPieceRecords(Floors(), record.Floors);
    FillPieceRecords(Ceilings(), record.Ceilings);
    record.DirtySpots.clear();
    for (DirtySpot* spot : DirtySpots()) {
        record.DirtySpots.push_back(spot->Record());
    }
    record.Holes.clear();
    for (WallHole* hole : WallHoles()) {
        record.Holes.push_back(hole->Record());
    }
    record.Garbage.clear();
    for (GarbageItem* garbage : Garbage()) {
        // Checked again although AddGarbage did so, since the parent may have changed in between
        // and the record's local angles count from the room.
        if (garbage->GetTransform().Parent() != &GetTransform()) {
            garbage->GetTransform().SetParent(&GetTransform(), true);
        }
        record.Garbage.push_back(garbage->Record());
    }
    // Load adds default items only while these are false, so a slot that is empty when saved stays
    // empty after the next load.
    record.DoorAndWindowsSpawned = true;
    record.GarageDoorsSpawned = true;
    return record;
}

void RoomController::Teardown() {
    // Once unsubscribed, the room no longer hears about mess destroyed after this point.
    Unsubscribe();
    m_garbage.clear();
    m_dirtySpots.clear();
}

void RoomController::CollectInteriorPlacers() {
    Subscribe();
    // The list is rebuilt each time, so a slot that was switched on or off since the last call
    // joins or leaves it. Skipped slots are not given this room.
    m_placers.clear();
    for (InteriorPlacer* placer : Object().GetComponentsInChildren<InteriorPlacer>()) {
        if (placer->IsActiveAndEnabled()) {
            placer->SetRoom(this);
            m_placers.emplace_back(placer);
        }
    }
}

void RoomController::ApplySurfaceItem(const std::string& surfaceId, const ItemBase& item) {
    const auto apply = [&](const auto& pieces) {
        for (auto* piece : pieces) {
            if (piece->UniqueId == surfaceId) {
                if (InteractiveSurface* surface = piece->Surface()) {
                    surface->ApplyItem(item, false);
                }
                // A matching id ends the search even when the piece has no surface; later pieces
                // with the same id are not tried.
                return true;
            }
        }
        return false;
    };
    // Ceilings are searched only when neither walls nor floors held the id. An unknown id changes
    // nothing.
    if (!apply(Walls()) && !apply(Floors())) {
        apply(Ceilings());
    }
}

int RoomController::GarbageCount() const {
    return CountLive(m_garbage);
}

int RoomController::DirtCount() const {
    return CountLive(m_dirtySpots);
}

int RoomController::HoleCount() const {
    return CountLive(m_holes);
}

void RoomController::RemoveAllGarbage() {
    // The list is taken first: destroying an object can't change what this walk visits.
    const std::vector<GarbageItem*> garbage = Garbage();
    // Emptied before the first Destroy, so the count is already 0 while the objects go, and a
    // message about one of them finds nothing to remove.
    m_garbage.clear();
    for (auto it = garbage.rbegin(); it != garbage.rend(); ++it) {
        GetRuntime().Destroy(&(*it)->Object());
    }
}

void RoomController::RemoveAllDirt() {
    const std::vector<DirtySpot*> spots = DirtySpots();
    m_dirtySpots.clear();
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) {
        GetRuntime().Destroy(&(*it)->Object());
    }
    // Holes are destroyed through their surfaces, not through m_holes, whose entries leave by the
    // HoleDestroy message or stop counting once dead.
    for (WallController* wall : Walls()) {
        if (InteractiveSurface* surface = wall->Surface()) {
            surface->DestroyHoles();
        }
    }
}

float RoomController::Comfort() const {
    float sum = 0.0f;
    int pieces = 0;
    const auto add = [&](const auto& list) {
        for (auto* piece : list) {
            // Counted before the finish is checked, so a bare piece lowers the mean: coefficients
            // 2 and 4 plus one bare piece give 6 / 3 = 2, not 3.
            ++pieces;
            const InteractiveSurface* surface = piece->Surface();
            if (surface == nullptr || surface->AppliedItem().IsNull()) {
                engine::Log::Warning(piece->Name() + " has no surface item; it adds no comfort");
                continue;
            }
            sum += surface->AppliedItem().BaseProperties().ComfortCoefficient;
        }
    };
    add(Walls());
    add(Floors());
    add(Ceilings());
    return pieces > 0 ? sum / static_cast<float>(pieces) : 0.0f;
}

// This and the three getters below return a new list of raw pointers, a snapshot that does not
// follow later additions or destruction.
std::vector<DirtySpot*> RoomController::DirtySpots() const {
    return Live(m_dirtySpots);
}

std::vector<WallHole*> RoomController::WallHoles() const {
    return Live(m_holes);
}

std::vector<GarbageItem*> RoomController::Garbage() const {
    return Live(m_garbage);
}

std::vector<InteriorPlacer*> RoomController::InteriorPlacers() const {
    return Live(m_placers);
}

void RoomController::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::HouseEvents) {
        return;
    }
    // The message is not matched against a room. RemoveEntry compares the object itself, so a room
    // that does not list it loses no live entry.
    if (message.Is(MessEvents::DestroyGarbage)) {
        if (const auto* garbage = EventPayloadAs<GarbageItem*>(message.CustomData)) {
            RemoveEntry<GarbageItem>(m_garbage, *garbage);
        }
    } else if (message.Is(MessEvents::DestroyDirtySpot)) {
        if (const auto* spot = EventPayloadAs<DirtySpot*>(message.CustomData)) {
            RemoveEntry<DirtySpot>(m_dirtySpots, *spot);
        }
    } else if (message.Is(MessEvents::HoleDestroy)) {
        if (const auto* hole = EventPayloadAs<WallHole*>(message.CustomData)) {
            RemoveEntry<WallHole>(m_holes, *hole);
        }
    }
}

}  // namespace game
