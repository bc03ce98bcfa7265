/*
 * Keeps a yard's garbage and placed items in two lists of handles, fills them from a save or by
 * scattering new garbage, and writes them back out. Init comes first, since it supplies the lawn,
 * the location kind and the garbage coefficient that Load relies on. Load then restores the stored
 * record or goes through GenerateNew to GenerateGarbage, which finds a free spot on the yard grid
 * for each piece. Afterwards OnGameEvent keeps the lists current, marks the yard dirty and has the
 * lawn rescan. Handles can outlive their objects, so readers of the lists skip those that no
 * longer resolve.
 */
#include "house/lawn/OutsideSpaceManager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/grid/TilePieceChecks.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/items/BackyardItem.h"
#include "house/lawn/GrassManager.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessEvents.h"
#include "house/mess/MessSpawning.h"
#include "house/records/RecordStore.h"

namespace game {

namespace {

// Null when there is no save manager; Init, Teardown and Load each test for that and carry on
// without saving.
SceneComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetSceneComponentSaver() : nullptr;
}

// The reading constructor and Write share these keys. Changing one would make lists in existing
// saves go unfound.
constexpr const char* kGarbageKey = "outside_garbage_save_models";
constexpr const char* kItemsKey = "backyard_item_save_models";
// Every layer but 2, as the placement searches use.
constexpr int kCheckMask = -5;
// Above the largest size of any kind of garbage (the longest plank's, about 2.5 m): the yard's
// space is found clear once up to it. A larger size is checked all the same, by physics.
constexpr float kTallestGarbage = 3.0f;

// The world box around an object's enabled colliders, its children's included; an empty box
// at the object when it has none.
engine::Bounds ColliderBounds(engine::SceneObject& object) {
    engine::Bounds bounds(object.GetTransform().Position(), engine::Vector3());
    bool first = true;
    for (engine::Collider* collider : object.GetComponentsInChildren<engine::Collider>(false)) {
        if (!collider->Enabled()) {
            continue;
        }
        // The first enabled collider replaces the starting box instead of growing it, so the
        // object's own position doesn't stretch the result.
        if (first) {
            bounds = collider->GetBounds();
            first = false;
        } else {
            bounds.Encapsulate(collider->GetBounds());
        }
    }
    return bounds;
}

// Whether a box lies well away from the space every valid cell's check looks at with this
// offset: the capsule over the cell, from the ground up to the far side of the checked space,
// widened by far more than the checks' own margin. A collider inside such a box can't change a
// cell's flag.
bool FarFromEveryCheck(const TileSurfaceBaker& baker, const TileGrid& grid, float offset,
                       const engine::Bounds& box) {
    constexpr float kSlack = 0.5f;
    const engine::Vector3 d = baker.Direction();
    const engine::Bounds& bounds = baker.Bounds();
    const engine::Vector3 far = bounds.center + bounds.extents - d * offset;
    const float r = grid.Step() / 2.0f;
    // Growing the box by the capsule's radius lets the loop test a bare line instead of a capsule.
    // With a step of 0.4 the box grows by 0.2 + 0.5 = 0.7 on each side.
    const engine::Vector3 lo = box.center - box.extents - engine::Vector3(r + kSlack);
    const engine::Vector3 hi = box.center + box.extents + engine::Vector3(r + kSlack);
    for (const TileCell& cell : grid.Cells()) {
        if (!cell.Valid) {
            continue;
        }
        // The capsule's axis runs from one end to the other; the box misses it when it misses
        // the axis' extent along any world axis.
        const engine::Vector3 toFar = far - cell.Center;
        // Taken without sign, so the direction of the axis comes from d alone. With d = (0, -1,
        // 0), only the height difference counts and the axis runs upwards from the cell.
        const engine::Vector3 reach(std::abs(toFar.x), std::abs(toFar.y), std::abs(toFar.z));
        const engine::Vector3 from = cell.Center - d * r;
        const engine::Vector3 to = cell.Center - engine::Vector3::Scale(d, reach) + d * r;
        // The axis may run either way along a world axis, so its ends are put in order before they
        // are compared with the box.
        const auto apart = [](float a, float b, float low, float high) {
            return std::max(a, b) < low || std::min(a, b) > high;
        };
        // One separated axis is enough to clear a cell. Overlap on all three only means the box
        // may be near, and the answer is then false to stay on the cautious side.
        if (!apart(from.x, to.x, lo.x, hi.x) && !apart(from.y, to.y, lo.y, hi.y) &&
            !apart(from.z, to.z, lo.z, hi.z)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// --- OutsideSpaceSaveModel ---

OutsideSpaceSaveModel::OutsideSpaceSaveModel(const engine::Json& node, RecordProblems* problems) {
    RecordReader reader(node, "OutsideSpaceSaveModel", problems);
    Garbage = ReadRecordList<GarbageSaveModel>(reader, kGarbageKey);
    BackyardItems = ReadRecordList<BackyardItemSaveModel>(reader, kItemsKey);
    // Whatever the two lists don't cover stays with this model, and its Write adds it back.
    m_unknown = reader.UnknownFields();
}

engine::Json OutsideSpaceSaveModel::Write() const {
    engine::Json json = engine::Json::object();
    WriteRecordList(json, kGarbageKey, Garbage);
    WriteRecordList(json, kItemsKey, BackyardItems);
    AppendUnknownFields(json, m_unknown);
    return json;
}

// --- OutsideSpaceManager ---

std::string OutsideSpaceManager::GarbageResourceName(int kind) {
    // Kinds 2, 8 and 13 draw a variant on each call, so two calls with one kind can give different
    // names. GenerateGarbage therefore remembers sizes by name, not by kind.
    switch (kind) {
        case 0:
            return "OutsideGarbageBicyclePrefab";
        case 1:
            return "OutsideGarbageBlockPrefab";
        case 2:
            return std::string("OutsideGarbageBrick") +
                   (engine::Random::Value() > 0.5f ? "Red" : "White") + "Prefab";
        case 3:
            return "OutsideGarbageBucketPrefab";
        case 4:
            return "OutsideGarbageCementPrefab";
        case 5:
            return "OutsideGarbageFencePrefab";
        case 6:
            return "OutsideGarbageMattressPrefab";
        case 7:
            return "OutsideGarbagePalletPrefab";
        case 8:
            return "OutsideGarbagePlank" + std::to_string(engine::Random::Range(1, 5)) + "Prefab";
        case 9:
            return "OutsideGarbageRoofMetalPrefab";
        case 10:
            return "OutsideGarbageTvPrefab";
        case 11:
            return "OutsideGarbageWoodBoxPrefab";
        case 12:
            return "OutsideGarbageBagePrefab";
        case 13:
            return "OutsideGarbageCardboardBox" + std::to_string(engine::Random::Range(1, 3)) +
                   "Prefab";
        // A kind outside 0..13 gives an empty name.
        default:
            return {};
    }
}

// Can be called again: the lawn, location kind and coefficient are replaced, while the two flags
// keep this object from registering or subscribing twice. If there is no saver yet, m_registered
// stays false and a later call tries again.
void OutsideSpaceManager::Init(const OutsideSpaceContext& context) {
    m_grassManager.Reset(context.lawn);
    m_isWorkLocation = context.isWorkLocation;
    m_garbageCoefficient = context.garbageCoefficient;
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
    if (!m_subscribed) {
        GameEventsManager::Instance().Subscribe(GameEventChannel::BackyardItemUpdateEvents, this);
        m_subscribed = true;
    }
    // The name is looked up only while no root is held, so a root given through
    // SetWorkBackyardItemsRoot wins over the scene's field.
    if (!m_workBackyardItemsRoot && !m_workRootName.empty()) {
        m_workBackyardItemsRoot.Reset(FindNamed(m_workRootName));
    }
    if (engine::SceneObject* root = m_workBackyardItemsRoot.Get()) {
        root->SetActive(m_isWorkLocation);
    }
}

// The flag makes a second call do nothing, which matters because both Teardown and OnDestroy come
// here.
void OutsideSpaceManager::Unsubscribe() {
    if (m_subscribed) {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::BackyardItemUpdateEvents, this);
        m_subscribed = false;
    }
}

void OutsideSpaceManager::Teardown() {
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    // Cleared even when the saver has already gone, so a later Init can register afresh.
    m_registered = false;
    Unsubscribe();
}

void OutsideSpaceManager::OnDestroy() {
    Unsubscribe();
}

// Without a saver or a stored record the yard is made new. A damaged record takes neither early
// return: it goes on to the loops below, which show whatever was read.
void OutsideSpaceManager::Load() {
    m_usable = true;
    SceneComponentSaver* saver = Saver();
    if (saver == nullptr) {
        GenerateNew();
        return;
    }
    StoredRecord<OutsideSpaceSaveModel> stored =
        LoadStoredRecord<OutsideSpaceSaveModel>(*saver, *this);
    if (stored.status == RecordStatus::Absent) {
        GenerateNew();
        return;
    }
    if (stored.status == RecordStatus::Unreadable || stored.Damaged()) {
        // Kept as it is on disk; what could be read is still shown.
        m_usable = false;
        engine::Log::Error("Scene record " + SaveKey() + " can't be used; it is kept as it is");
        if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
            saves->ReportDamagedSave();
        }
    }
    for (const GarbageSaveModel& record : stored.record.Garbage) {
        RestoreGarbage(record);
    }
    for (const BackyardItemSaveModel& record : stored.record.BackyardItems) {
        RestoreBackyardItem(record);
    }
}

void OutsideSpaceManager::RestoreGarbage(const GarbageSaveModel& record) {
    // The game:: prefix is needed: inside this class the plain name finds the member with one
    // parameter and hides the free function. A piece that can't be made is left out of the list.
    if (GarbageItem* garbage = game::RestoreGarbage(record, &GetTransform(),
                                                    std::string(MessEvents::BackyardLocation))) {
        m_allGarbage.emplace_back(garbage);
    }
}

void OutsideSpaceManager::RestoreBackyardItem(const BackyardItemSaveModel& record) {
    const std::string& resource = record.Item->PrefabsProperties().Prefab;
    engine::SceneObject* object = AssetManager::InstantiateKeepPose(resource, nullptr);
    auto* item = object != nullptr ? object->GetComponent<BackyardItemPlacedController>() : nullptr;
    // An object that was made but lacks the controller is destroyed again, so no stray object
    // stays in the yard. The other items are still restored.
    if (item == nullptr) {
        engine::Log::Error("Backyard item " + record.Item->Name() + " can't be made from \"" +
                           resource + "\"; skipped");
        if (object != nullptr) {
            GetRuntime().Destroy(object);
        }
        return;
    }
    item->Load(record);
    // An ItemPlaced event for this item would already have added it through OnGameEvent. A second
    // entry would save the item twice and count its price twice.
    for (const auto& placed : m_backyardItemPlaced) {
        if (placed.Get() == item) {
            return;
        }
    }
    m_backyardItemPlaced.emplace_back(item);
}

void OutsideSpaceManager::GenerateNew() {
    // A job location gets no random garbage, even when nothing is stored for it.
    if (m_isWorkLocation) {
        return;
    }
    GenerateGarbage(m_garbageCoefficient);
}

void OutsideSpaceManager::GenerateGarbage(float coefficient) {
    // Written as a negated test so that a coefficient that is not a number also stops here.
    if (!(coefficient > 0.0f)) {
        return;
    }
    TileSurfaceBaker* baker = YardBaker();
    TileGrid* grid = baker != nullptr ? baker->GetGrid() : nullptr;
    // Covers both a missing baker and a baker without a grid, so baker can be dereferenced from
    // here on.
    if (grid == nullptr) {
        engine::Log::Error("Outside space has no yard grid; no garbage is spread");
        return;
    }
    // Each piece needs the yard checked with its own size. Nothing but the pieces moves while
    // they are spread, so where the yard is clear of everything else a cell's flag follows from
    // the pieces' boxes, and elsewhere the check of a size is kept and later only the cells near
    // where pieces came and went are asked again: the same flags as a full check every time.
    TilePieceChecks checks(*baker, kCheckMask, kTallestGarbage);
    // Each piece stands at this object while the yard is checked for it. Once a kind has been
    // seen, and when that spot lies far from every cell's check, standing there changes no
    // flag: later pieces of the kind are then made only once their place is chosen (and not
    // at all when the yard has no room for them), straight at that place.
    struct Kind {
        std::string name;
        float size = 0.0f;
        bool madeAtItsPlace = false;
    };
    std::vector<Kind> kinds;
    // This is a number of tries, not a promised number of pieces, since a try can fail to spawn or
    // find no room. An area of 52 with coefficient 1 gives 10.4, so 10 tries.
    const int count = static_cast<int>(std::floor(grid->Area() * GarbagePerSquare * coefficient));
    for (int n = 0; n < count; ++n) {
        const std::string name = GarbageResourceName(engine::Random::Range(0, kGarbageKinds));
        const auto seen = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const Kind& kind) { return kind.name == name; });
        GarbageItem* garbage = nullptr;
        float m = 0.0f;
        int standing = -1;
        // From here garbage is null exactly when the piece is still to be made. Its size then
        // comes from the earlier piece of the same name, and standing stays -1.
        if (seen != kinds.end() && seen->madeAtItsPlace) {
            m = seen->size;
        } else {
            garbage = SpawnGarbage(name, &GetTransform(), GetTransform().Position(),
                                   engine::Vector3(), std::string(MessEvents::BackyardLocation));
            if (garbage == nullptr) {
                continue;
            }
            // The waiting piece has its own colliders, so the checks must know about it before the
            // yard is checked. The returned index is kept to withdraw it later.
            standing = checks.Added(garbage->Object());
            // The diagonal of the piece's box, which no rotation changes. A box of 0.3 x 0.4 x 1.2
            // gives 1.3.
            m = garbage->Bounds.Size().Magnitude();
            if (seen == kinds.end()) {
                kinds.push_back(
                    {name, m,
                     FarFromEveryCheck(*baker, *grid, m, ColliderBounds(garbage->Object()))});
            }
        }
        // The grid is replaced by the one checked for this size, so the cells read below belong to
        // this piece. Without a grid the whole spread ends, but pieces already placed stay.
        grid = checks.Check(m);
        if (grid == nullptr) {
            if (garbage != nullptr) {
                GetRuntime().Destroy(&garbage->Object());
            }
            break;
        }
        // Rounded up so that the block is at least as wide as the piece: size 1.3 with step 0.5 is
        // 2.6 steps, so 3 x 3 cells. A piece of size 0 still gets one cell.
        const int c = std::max(1, static_cast<int>(std::ceil(m / grid->Step())));
        // The pick FreeRects(c, c) would give, without listing every free block.
        const std::optional<engine::Vector4> free =
            grid->PickFreeRect(c, c, [](int blocks) { return engine::Random::Range(0, blocks); });
        // No room for this size uses up the try but doesn't end the loop, because a later kind may
        // be smaller. A piece already made is withdrawn from the checks as well as destroyed.
        if (!free) {
            if (garbage != nullptr) {
                garbage->Object().SetActive(false);
                GetRuntime().Destroy(&garbage->Object());
                checks.Removed(standing);
            }
            continue;
        }
        const engine::Vector4& rect = *free;
        // Takes the middle cell of the block: first row 4 and 3 rows give 4 + 1.5 = 5.5, cut to
        // row 5. The clamp keeps the index inside the grid.
        const int row = std::clamp(static_cast<int>(rect.x + rect.z * 0.5f), 0, grid->Rows() - 1);
        const int col = std::clamp(static_cast<int>(rect.y + rect.w * 0.5f), 0, grid->Cols() - 1);
        const TileCell& cell = grid->GetCell(row, col);
        const engine::Quaternion rotation = engine::Random::RotationUniform();
        const bool madeHere = garbage == nullptr;
        if (madeHere) {
            // Made as the first of its kind was, then moved before anything asks physics.
            garbage = SpawnGarbage(name, &GetTransform(), GetTransform().Position(),
                                   engine::Vector3(), std::string(MessEvents::BackyardLocation));
            if (garbage == nullptr) {
                continue;
            }
        }
        // Subtracting the rotated box centre puts the middle of the box, not the object's origin,
        // over the cell. Half the diagonal is the farthest any corner reaches from that middle, so
        // no rotation brings a corner past the cell's plane.
        const engine::Vector3 position =
            cell.Center - grid->YAxis() * (m * 0.5f) - rotation * garbage->Bounds.center;
        garbage->GetTransform().SetPositionAndRotation(position, rotation);
        garbage->InitNew(name, std::string(MessEvents::BackyardLocation));
        m_allGarbage.emplace_back(garbage);
        // The checks swap the waiting spot for the final one. This must follow the move, so that
        // Added sees the piece where the next one has to avoid it.
        checks.Removed(standing);
        checks.Added(garbage->Object());
    }
    // Saved from now on: a quit before the lawn's delayed rescan must not scatter a new yard
    // on the next visit.
    m_isDirty = true;
    // The delayed rescan needs a routine on an active component; otherwise the lawn is rescanned
    // at once.
    if (IsActiveAndEnabled()) {
        StartRoutine(WaitAndUpdateGrass());
    } else {
        RescanGrass();
        m_isDirty = true;
    }
}

engine::Routine OutsideSpaceManager::WaitAndUpdateGrass() {
    co_await engine::WaitSeconds{kGrassRescanDelay};
    RescanGrass();
    // Set again because a save during the wait can have cleared the flag through SetDirty.
    m_isDirty = true;
}

int OutsideSpaceManager::GarbageCount() const {
    int count = 0;
    for (const auto& garbage : m_allGarbage) {
        // Adds 1 for a piece that still exists and 0 for a handle whose object is gone.
        count += garbage.Get() != nullptr;
    }
    return count;
}

void OutsideSpaceManager::RemoveAllGarbage() {
    for (std::size_t i = m_allGarbage.size(); i-- > 0;) {
        engine::Handle<GarbageItem> garbage = m_allGarbage[i];
        // The entry leaves the list before its object is destroyed. A DestroyGarbage event for
        // that piece then finds no match and starts no rescan of its own; one rescan follows the
        // loop.
        m_allGarbage.erase(m_allGarbage.begin() + static_cast<std::ptrdiff_t>(i));
        if (GarbageItem* item = garbage.Get()) {
            GetRuntime().Destroy(&item->Object());
        }
    }
    RescanGrass();
    m_isDirty = true;
}

int OutsideSpaceManager::GrassWorkCount() const {
    const GrassManager* lawn = m_grassManager.Get();
    return lawn != nullptr ? lawn->GrassWorkCount() : 0;
}

void OutsideSpaceManager::FinishAllGrass() {
    if (GrassManager* lawn = m_grassManager.Get()) {
        lawn->FinishAllGrass();
    }
}

void OutsideSpaceManager::BackyardItemsValue(float& comfort, int& value) const {
    (void)comfort;
    for (const auto& placed : m_backyardItemPlaced) {
        if (const BackyardItemPlacedController* item = placed.Get()) {
            // Adds to what the caller passed in, so the caller chooses the starting value.
            value += item->MainItem().BaseProperties().ShopPrice.Value();
        }
    }
}

void OutsideSpaceManager::RescanGrass() {
    if (GrassManager* lawn = m_grassManager.Get()) {
        lawn->RescanTiles();
    }
}

// Builds the model afresh from the live objects, asking each for its record at this moment, so no
// stored copy has to be kept in step.
std::string OutsideSpaceManager::Serialize() {
    OutsideSpaceSaveModel model;
    for (const auto& handle : m_allGarbage) {
        if (GarbageItem* garbage = handle.Get()) {
            model.Garbage.push_back(garbage->Record());
        }
    }
    for (const auto& handle : m_backyardItemPlaced) {
        if (BackyardItemPlacedController* item = handle.Get()) {
            model.BackyardItems.push_back(item->Record());
        }
    }
    return model.Write().dump();
}

void OutsideSpaceManager::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::BackyardItemUpdateEvents) {
        return;
    }
    const std::string name = message.MessageName.value_or("");
    if (name == MessEvents::DestroyGarbage) {
        // The payload is a pointer to the sender's pointer, so both levels are tested before use.
        GarbageItem* const* payload = EventPayloadAs<GarbageItem*>(message.CustomData);
        GarbageItem* garbage = payload != nullptr ? *payload : nullptr;
        if (garbage == nullptr) {
            return;
        }
        for (std::size_t i = 0; i < m_allGarbage.size(); ++i) {
            // Only a piece found in the list marks the yard dirty and rescans. Returning right
            // after the erase also keeps the loop from going on over shifted entries.
            if (m_allGarbage[i].SameAs(garbage)) {
                m_allGarbage.erase(m_allGarbage.begin() + static_cast<std::ptrdiff_t>(i));
                m_isDirty = true;
                RescanGrass();
                return;
            }
        }
        return;
    }
    BackyardItemPlacedController* const* payload =
        EventPayloadAs<BackyardItemPlacedController*>(message.CustomData);
    BackyardItemPlacedController* item = payload != nullptr ? *payload : nullptr;
    if (item == nullptr) {
        return;
    }
    // Looked up once for both cases below: a repeated ItemPlaced adds no second entry, and
    // ItemRemoved for an unknown item erases nothing.
    const auto found = std::find_if(m_backyardItemPlaced.begin(), m_backyardItemPlaced.end(),
                                    [item](const auto& placed) { return placed.SameAs(item); });
    if (name == "ItemPlaced") {
        if (found == m_backyardItemPlaced.end()) {
            m_backyardItemPlaced.emplace_back(item);
        }
    } else if (name == "ItemRemoved") {
        if (found != m_backyardItemPlaced.end()) {
            m_backyardItemPlaced.erase(found);
        }
    }
    // Reached for every other message with an item, so ItemMoved, which leaves the list alone,
    // still gets the new position saved and the grass under it rescanned.
    m_isDirty = true;
    RescanGrass();
}

void OutsideSpaceManager::SetYardSurfaceBaker(TileSurfaceBaker* baker) {
    m_yardSurfaceBaker.Reset(baker);
}

void OutsideSpaceManager::SetWorkBackyardItemsRoot(engine::SceneObject* root) {
    // Only stores the root; its visibility is set by the next Init.
    m_workBackyardItemsRoot.Reset(root);
}

GrassManager* OutsideSpaceManager::Lawn() const {
    return m_grassManager.Get();
}

// The result holds plain pointers to pieces alive now, so it should be used at once and not kept.
std::vector<GarbageItem*> OutsideSpaceManager::Garbage() const {
    std::vector<GarbageItem*> garbage;
    for (const auto& handle : m_allGarbage) {
        if (GarbageItem* item = handle.Get()) {
            garbage.push_back(item);
        }
    }
    return garbage;
}

std::vector<BackyardItemPlacedController*> OutsideSpaceManager::BackyardItems() const {
    std::vector<BackyardItemPlacedController*> items;
    for (const auto& handle : m_backyardItemPlaced) {
        if (BackyardItemPlacedController* item = handle.Get()) {
            items.push_back(item);
        }
    }
    return items;
}

engine::SceneObject* OutsideSpaceManager::FindNamed(const std::string& name) const {
    // A match below this object wins over one of the same name elsewhere in the scene.
    if (engine::Transform* below = GetTransform().Find(name)) {
        return &below->Object();
    }
    return GetRuntime().FindObject(name, true);
}

// Searches on first use and keeps the result. If nothing is found the handle stays empty, so the
// next call searches again.
TileSurfaceBaker* OutsideSpaceManager::YardBaker() {
    if (TileSurfaceBaker* baker = m_yardSurfaceBaker.Get()) {
        return baker;
    }
    engine::SceneObject* object = m_yardBakerName.empty() ? &Object() : FindNamed(m_yardBakerName);
    m_yardSurfaceBaker.Reset(object != nullptr ? object->GetComponent<TileSurfaceBaker>()
                                               : nullptr);
    return m_yardSurfaceBaker.Get();
}

// Stores names only; Init and YardBaker turn them into objects later. The fields must therefore be
// read before Init for the decoration root to be found.
void OutsideSpaceManager::ReadFields(const engine::Json& fields) {
    m_yardBakerName = JsonExtensions::GetString(fields, "_yardSurfaceBaker", "");
    m_workRootName = JsonExtensions::GetString(fields, "_workBackyardItemsRoot", "");
}

}  // namespace game
