/*
 * Runs the aim-and-place loop for the preview of the held item. On a timer,
 * PlacementPreview::OnUpdate casts a ray, lets the kind's Aim pose the preview and judge the
 * target, adds the free-space test and keeps the verdict in m_canPlace; Confirm acts on that
 * stored verdict and pose without casting again. The KindRules given by each constructor select
 * the differences in yaw, sounds and init order. Doors and windows use a separate class that
 * stores the aimed slot instead of a verdict. ReadFields has to come before OnInit, and
 * OnTakenFromPool before OnItemSet, because the later call reads what the earlier one left.
 */
#include "house/previews/PlacementTemplates.h"

#include <cmath>
#include <optional>

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "core/flow/GameRoot.h"
#include "core/flow/SceneMarkers.h"
#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "core/services/Analytics.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "house/items/BackyardItem.h"
#include "house/items/InteriorPlacer.h"
#include "house/mess/InteractiveObjectLink.h"
#include "house/surfaces/PieceControllers.h"

namespace game {

namespace {

using engine::Quaternion;
using engine::Vector3;

const char* const kInstallSound = "install_furniture";
const char* const kMoneySound = "money";

void PlaySound(const char* name) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(name, 0.0f, 1.0f, false);
    }
}

void LogPlaceItem(const ItemBase& item) {
    AnalyticsManager::Instance().LogEvent("PlaceItem", {{"item_name", item.Name()}});
}

std::string PriceText(int price) {
    return std::to_string(price) + "$";
}

// Null when there is no game root. The OnInit callers then leave their height lists empty, and the
// height lookups answer with the y they were given.
const GameLocationData* CurrentLocation() {
    const GameRoot* root = GameRoot::Instance();
    return root != nullptr ? root->CurrentLocation() : nullptr;
}

bool HasCurrentWork() {
    const IPlacementWork* work = engine::CurrentService<IPlacementWork>();
    return work != nullptr && work->HasCurrentWork();
}

// atWork is the value the preview took when it left the pool, so an item counts as supplied only
// if work was already under way then and the service still names the item now.
bool SuppliedByWork(bool atWork, const ItemBase& item) {
    const IPlacementWork* work = engine::CurrentService<IPlacementWork>();
    return atWork && work != nullptr && work->IsItemSuppliedByJob(item);
}

// The money is known and enough; otherwise the wallet refuses (showing its warning) and nothing
// is spent.
bool CanPay(int price) {
    // Only compares the total. The charge is left to the caller, which spends once there is an
    // object or a filled slot to pay for.
    MoneyWallet& wallet = MoneyWallet::Instance();
    if (wallet.IsKnown() && wallet.GetTotal() >= price) {
        return true;
    }
    wallet.TrySpend(price, true);
    return false;
}

engine::SceneObject* HitObject(const engine::RaycastHit& hit) {
    return hit.collider != nullptr ? &hit.collider->Object() : nullptr;
}

// The object itself, or the reference object of its interaction link when it has one.
engine::SceneObject& Linked(engine::SceneObject& object) {
    // A link whose reference object is missing falls through to the object itself, so the result
    // is always usable.
    if (const auto* link = object.GetComponent<InteractiveObjectLink>()) {
        if (engine::SceneObject* reference = link->ReferenceObject()) {
            return *reference;
        }
    }
    return object;
}

}  // namespace

// The product is rounded to float before ceil. A shop price of 10 gives exactly 8, while widening
// 0.8f to double would give slightly more than 8 and a price of 9. A price of 99 gives 79.2, so
// 80.
int PlacementPrice(const ItemBase& item) {
    const float price = static_cast<float>(item.BaseProperties().ShopPrice.Value());
    return static_cast<int>(std::ceil(price * 0.8f));
}

// 1.23 is 24.6 steps, cut to 24, which gives 1.2; -1.23 gives -1.2. Because the cut is toward
// zero, 0.04 and -0.04 both land on the zero line.
float SnapToGridStep(float x) {
    // Whole steps counted by division: x - fmod(x, 0.05f) would cut a point on a multiple (1.0,
    // 2.0) a whole step down, since 0.05 has no exact float.
    return std::trunc(x / 0.05f) * 0.05f;
}

float FloorHeightBelow(const std::vector<float>& heights, float y) {
    for (auto it = heights.rbegin(); it != heights.rend(); ++it) {
        if (*it < y) {
            return *it;
        }
    }
    return y;
}

// Also relies on ascending order to find the nearest one: with {2.8, 5.8}, a y of 1 gives 2.8 and
// a y of 2.8 gives 5.8.
float CeilingHeightAbove(const std::vector<float>& heights, float y) {
    for (const float height : heights) {
        if (height > y) {
            return height;
        }
    }
    return y;
}

// ---- shared preview ----

const engine::Color PlacementPreview::kInvalidColor{1.0f, 0.0f, 0.0f, 1.0f};

// Fields that are absent keep their current values. Renderer paths are only stored here, since
// OnInit is what looks them up in the hierarchy; list entries that are not objects are dropped.
void PlacementPreview::ReadFields(const engine::Json& fields) {
    if (const auto bounds = fields.find("Bounds"); bounds != fields.end() && bounds->is_object()) {
        Bounds.center = engine::fields::Vector3Or(*bounds, "center", Bounds.center);
        Bounds.extents = engine::fields::Vector3Or(*bounds, "extents", Bounds.extents);
    }
    CenterShift = engine::fields::Vector3Or(fields, "CenterShift", CenterShift);
    if (const auto links = fields.find("MaterialsToColor");
        links != fields.end() && links->is_array()) {
        m_materialPaths.clear();
        for (const engine::Json& link : *links) {
            if (link.is_object()) {
                m_materialPaths.emplace_back(
                    engine::fields::ValueOr<std::string>(link, "Renderer", ""),
                    engine::fields::ValueOr<int>(link, "Index", 0));
            }
        }
    }
}

// Resolves the stored paths and records the colours that ApplyTint later restores. The colours
// must be read before the first tint, or red would be remembered as an item's own colour.
void PlacementPreview::OnInit() {
    for (const auto& [path, index] : m_materialPaths) {
        const engine::Transform* target =
            path.empty() ? &CachedTransform() : CachedTransform().Find(path);
        // A path that finds nothing still adds a link, with an empty renderer; ApplyTint skips
        // such links.
        MaterialLink link;
        link.Renderer = engine::Handle<engine::MeshRenderer>(
            target != nullptr ? target->Object().GetComponent<engine::MeshRenderer>() : nullptr);
        link.Index = index;
        MaterialsToColor.push_back(link);
    }
    // Emptied once resolved, so another OnInit would not append the same links again.
    m_materialPaths.clear();
    if (const GameLocationData* location = CurrentLocation()) {
        FloorHeights = location->FloorsData();
        CeilingHeights = location->CeilingsData();
    }
    // m_baseColors runs parallel to MaterialsToColor: entry i is the colour of link i. That is why
    // a missing material pushes white below instead of being skipped, which would shift all later
    // colours by one.
    m_baseColors.clear();
    for (std::size_t index = 0; index < MaterialsToColor.size(); ++index) {
        const auto material = MaterialsToColor[index].GetSharedMaterial();
        if (material) {
            m_baseColors.push_back(material->GetMainColor());
        } else {
            m_baseColors.push_back(engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
            engine::Log::Error("Missing material at index " + std::to_string(index) + " on " +
                               Object().Name());
        }
    }
}

// Clears what the previous use left behind. The red tint and m_canPlace = false have to agree,
// because OnUpdate repaints only when the verdict changes: the first valid ray then counts as a
// change and restores the colours.
void PlacementPreview::OnTakenFromPool() {
    m_movedItem = {};
    m_moving = false;
    m_yaw = 0.0f;
    m_canPlace = false;
    ClearItem();
    m_suppliedByJob = false;
    // Read once per use; RefreshJobSupply works from this stored value.
    m_atWork = HasCurrentWork();
    CachedTransform().SetLocalEulerAngles({0, 0, 0});
    ApplyTint(false);
}

void PlacementPreview::OnItemSet() {
    RefreshJobSupply();
    SetInteractionHint(false);
}

void PlacementPreview::RefreshJobSupply() {
    m_suppliedByJob = SuppliedByWork(m_atWork, Item());
}

// Goes back to the recorded colour only when the pose is valid and a colour exists for that index;
// in any other case the slot turns red.
void PlacementPreview::ApplyTint(bool valid) {
    for (std::size_t index = 0; index < MaterialsToColor.size(); ++index) {
        const MaterialLink& link = MaterialsToColor[index];
        // The negative index is ruled out first, because the cast to size_t would turn -1 into a
        // huge number.
        if (!link.Renderer || link.Index < 0 ||
            static_cast<std::size_t>(link.Index) >= link.Renderer->SharedMaterials().size()) {
            continue;  // A slot without a material is left as it is.
        }
        const auto material = link.GetMaterial();
        if (!material) {
            continue;
        }
        const bool hasBase = index < m_baseColors.size();
        material->SetMainColor(valid && hasBase ? m_baseColors[index] : kInvalidColor);
    }
}

// The box turns with the preview and triggers do not block it. CenterShift moves the centre and
// shrinks the half extents by the same amount, so a positive shift keeps the upper face and lifts
// the lower one by twice the shift. With centre 0.5, extent 0.5 and shift 0.01 in y, the box spans
// 0.02 to 1 instead of 0 to 1, so it does not touch the floor the item stands on.
bool PlacementPreview::IsSpaceFree() const {
    const engine::Transform& transform = CachedTransform();
    const Vector3 centre = transform.TransformPoint(Bounds.center + CenterShift);
    const Vector3 halfExtents = Bounds.extents - CenterShift;
    return engine::Physics::OverlapBox(centre, halfExtents, transform.Rotation(), kBoxMask,
                                       engine::QueryTriggerInteraction::Ignore)
        .empty();
}

void PlacementPreview::ShowPriceHint() {
    SetInteractionHint(true, PriceText(m_suppliedByJob ? 0 : PlacementPrice(Item())));
}

// Between rays, and when a ray hits nothing, the pose, the tint and m_canPlace stay as they were.
void PlacementPreview::OnUpdate(float dt) {
    m_rayTimer -= dt;
    if (m_rayTimer > 0.0f) {
        return;
    }
    m_rayTimer = kRayInterval;
    engine::RaycastHit hit;
    if (!RaycastFromScreenCentre(hit, kRayDistance, kRayMask,
                                 engine::QueryTriggerInteraction::Ignore)) {
        return;
    }
    // The target test may move the preview; the free space is tested where it now stands.
    const bool valid = Aim(hit) && IsSpaceFree();
    // Skips repainting and hint changes while the verdict holds. m_refreshHint forces one pass
    // after a placement, when the job may no longer supply the item and the price shown has to go
    // from 0 to the real one.
    if (valid == m_canPlace && !m_refreshHint) {
        return;
    }
    m_refreshHint = false;
    m_canPlace = valid;
    ApplyTint(m_canPlace);
    if (m_moving) {
        return;  // No price while moving.
    }
    if (m_canPlace) {
        ShowPriceHint();
    } else {
        SetInteractionHint(false);
    }
}

// fmod keeps the sign, so -90 stays -90 and becomes 270, while 450 becomes 90.
void PlacementPreview::SetYaw(float degrees) {
    float yaw = std::fmod(degrees, 360.0f);
    if (yaw < 0.0f) {
        yaw += 360.0f;
    }
    // A tiny negative angle such as -0.000001 rounds to exactly 360 when 360 is added, which would
    // fall outside [0, 360); it becomes 0 here.
    m_yaw = yaw >= 360.0f ? 0.0f : yaw;
    if (m_rules.applyYawAtOnce) {
        ApplyYaw();
    }
}

void PlacementPreview::ApplyYaw() {
    // Overwrites pitch and roll with zero. Kinds that tilt the preview to the surface turn
    // applyYawAtOnce off and work the yaw into their rotation in Aim.
    CachedTransform().SetLocalEulerAngles({0, m_yaw, 0});
}

void PlacementPreview::RotateFree(float degrees) {
    SetYaw(m_yaw + degrees);
}

// Goes to the next multiple of 90 in the given direction. From 100, up gives 100 - 10 + 90 = 180
// and down gives 90. From exactly 90, down has no remainder to drop and takes a full step to 0;
// from 0 it reaches -90, which SetYaw turns into 270.
void PlacementPreview::RotateStep(bool up) {
    const float remainder = std::fmod(m_yaw, 90.0f);
    SetYaw(m_yaw - remainder + (up ? 90.0f : (remainder > 0.0f ? 0.0f : -90.0f)));
}

// The item interface carries no transform, so the cast crosses over to the component behind it; an
// item that is not a component starts at 0.
float PlacementPreview::StartYawOf(const IPreviewPlacedItem& item) const {
    const auto* component = dynamic_cast<const engine::Component*>(&item);
    return component != nullptr ? component->GetTransform().EulerAngles().y : 0.0f;
}

// Takes over the item and its present angle but not its position, which comes from the next ray
// that hits. StartYawOf is virtual because the wall kind measures a roll, not a turn about the
// vertical.
void PlacementPreview::BeginMove(IPreviewPlacedItem& item) {
    SetItem(&item.PlacedMainItem());
    m_movedItem = engine::Handle<IPreviewPlacedItem>(&item);
    m_moving = true;
    SetYaw(StartYawOf(item));
}

// With pay false the wallet is not touched at all. With pay true the money is checked before
// anything is created and taken only once the object has proved to be a placeable item.
IPreviewPlacedItem* PlacementPreview::PlaceNew(bool isFree, RoomController* room, bool pay) {
    const ItemBase& item = Item();
    const int price = PlacementPrice(item);
    if (pay && !CanPay(price)) {
        return nullptr;
    }
    const std::string& prefab = item.PrefabsProperties().Prefab;
    engine::SceneObject* object = AssetManager::InstantiateResource(prefab, nullptr);
    IPreviewPlacedItem* placed =
        object != nullptr ? object->GetComponent<IPreviewPlacedItem>() : nullptr;
    if (placed == nullptr) {
        engine::Log::Error("Can't place " + item.Name() + ": resource " + prefab +
                           " gives no placed item; nothing is charged");
        if (object != nullptr) {
            object->GetRuntime().Destroy(object);
        }
        return nullptr;
    }
    // The charge comes before InitPlaced and AnnouncePlaced, so a refusal here destroys an object
    // that has not been set up or announced.
    if (pay && !MoneyWallet::Instance().TrySpend(price, true)) {
        object->GetRuntime().Destroy(object);
        return nullptr;
    }
    const engine::Transform& pose = CachedTransform();
    engine::Transform& transform = object->GetTransform();
    // Surface items are the one kind posed first, so their InitPlaced already runs at the final
    // position. For the others the pose is written last and replaces whatever InitPlaced did to
    // the position and rotation.
    if (m_rules.poseBeforeInit) {
        transform.SetPositionAndRotation(pose.Position(), pose.Rotation());
        placed->InitPlaced(item, isFree, room);
    } else {
        placed->InitPlaced(item, isFree, room);
        transform.SetPositionAndRotation(pose.Position(), pose.Rotation());
    }
    placed->AnnouncePlaced();
    // Backyard items have no room (their TargetRoom is null), so no room event is sent for them.
    if (m_rules.kind != PlacedItemKind::Backyard) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::HouseEvents,
            GameEventMessage(GameEventChannel::HouseEvents, "ItemPlacedInRoom",
                             placed->ParentRoomId()));
    }
    return placed;
}

// Uses the verdict and pose of the last ray. Returns false, with nothing placed, when the pose is
// invalid, the moved item is gone, or PlaceNew fails.
bool PlacementPreview::Confirm() {
    if (!m_canPlace) {
        return false;
    }
    if (m_moving) {
        IPreviewPlacedItem* moved = m_movedItem.Get();
        if (moved == nullptr) {
            return false;  // The item went away during the move.
        }
        const engine::Transform& pose = CachedTransform();
        // The room comes from the object hit by the last ray, so a move can also take the item
        // into another room.
        moved->MoveToPose(pose.Position(), pose.EulerAngles(), TargetRoom());
        if (m_rules.moveSound == KindRules::MoveSound::Before) {
            PlaySound(kInstallSound);
        }
        // The kind decides whether the install sound is played before or after this message, or
        // not at all.
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::InventoryEvents,
            GameEventMessage(GameEventChannel::InventoryEvents, "SelectEmptyHands"));
        if (m_rules.moveSound == KindRules::MoveSound::After) {
            PlaySound(kInstallSound);
        }
        return true;
    }
    // Set before the placement is tried, so the next ray also shows the price again after a
    // refused payment.
    if (m_rules.refreshHint) {
        m_refreshHint = true;
    }
    RoomController* room = TargetRoom();
    // Supplied items are placed as free and skip the wallet, the money sound and the analytics
    // event. An item bought during work is paid for normally but not logged.
    const bool supplied = m_atWork && m_suppliedByJob;
    if (PlaceNew(supplied, room, !supplied) == nullptr) {
        return false;
    }
    if (m_rules.installSoundOnNew) {
        PlaySound(kInstallSound);
    }
    if (supplied) {
        // The placement may have used up what the job supplies, so the next item may have to be
        // paid for.
        RefreshJobSupply();
        return true;
    }
    PlaySound(kMoneySound);
    if (!m_atWork) {
        LogPlaceItem(Item());
    }
    return true;
}

// ---- furniture ----

FurnitureItemPlacementTemplate::FurnitureItemPlacementTemplate()
    : PlacementPreview(KindRules{PlacedItemKind::Furniture, true, true, true, false,
                                 KindRules::MoveSound::After}) {}

// Sets only the position; the yaw was already applied by SetYaw. The floor is remembered for
// TargetRoom, and a hit on anything else clears it.
bool FurnitureItemPlacementTemplate::Aim(const engine::RaycastHit& hit) {
    const Vector3 p = hit.point;
    Vector3 target{SnapToGridStep(p.x), p.y, SnapToGridStep(p.z)};
    engine::SceneObject* object = HitObject(hit);
    FloorController* floor = object != nullptr ? object->GetComponent<FloorController>() : nullptr;
    m_hitFloor = engine::Handle<FloorController>(floor);
    bool valid = false;
    if (floor == nullptr) {
        // Aiming at a wall at height 1.4 with floors at 0 and 3 puts the preview down at 0, where
        // it shows red instead of hanging at the hit point.
        target.y = FloorHeightBelow(FloorHeights, p.y);
    } else {
        const ItemFurnitureProperties& furniture = Item().FurnitureProperties();
        // Any floor will do when the item has no furniture data or names no requirement; otherwise
        // the floor type has to match exactly.
        valid = !furniture.Initialized || furniture.FloorRequirement.empty() ||
                floor->FloorType == furniture.FloorRequirement;
    }
    CachedTransform().SetPosition(target);
    return valid;
}

RoomController* FurnitureItemPlacementTemplate::TargetRoom() const {
    const FloorController* floor = m_hitFloor.Get();
    return floor != nullptr ? floor->ParentRoom() : nullptr;
}

// ---- ceiling ----

CeilingItemPlacementTemplate::CeilingItemPlacementTemplate()
    : PlacementPreview(KindRules{PlacedItemKind::Ceiling, false, true, true, false,
                                 KindRules::MoveSound::None}) {}

// Mirrors the furniture case: a hit that is not a ceiling raises the preview to the next ceiling
// height above the hit, still invalid.
bool CeilingItemPlacementTemplate::Aim(const engine::RaycastHit& hit) {
    const Vector3 p = hit.point;
    Vector3 target{SnapToGridStep(p.x), p.y, SnapToGridStep(p.z)};
    engine::SceneObject* object = HitObject(hit);
    CeilingController* ceiling =
        object != nullptr ? object->GetComponent<CeilingController>() : nullptr;
    m_hitCeiling = engine::Handle<CeilingController>(ceiling);
    if (ceiling == nullptr) {
        target.y = CeilingHeightAbove(CeilingHeights, p.y);
    }
    CachedTransform().SetPosition(target);
    return ceiling != nullptr;
}

RoomController* CeilingItemPlacementTemplate::TargetRoom() const {
    const CeilingController* ceiling = m_hitCeiling.Get();
    return ceiling != nullptr ? ceiling->ParentRoom() : nullptr;
}

// ---- wall ----

WallFurnitureItemPlacementTemplate::WallFurnitureItemPlacementTemplate()
    : PlacementPreview(KindRules{PlacedItemKind::WallFurniture, true, false, false, false,
                                 KindRules::MoveSound::None}) {}

// Wall items keep the exact hit point, without the 0.05 grid.
bool WallFurnitureItemPlacementTemplate::Aim(const engine::RaycastHit& hit) {
    engine::Transform& transform = CachedTransform();
    transform.SetPosition(hit.point);
    // An upright face has a normal with almost no y, and the item looks along that normal. Other
    // faces give the unrotated pose.
    Quaternion rotation = std::abs(hit.normal.y) < 0.001f ? Quaternion::LookRotation(hit.normal)
                                                          : Quaternion::Identity();
    // The yaw turns about the direction the item already faces, so it rolls the item on the wall
    // and the facing stays on the normal.
    rotation = Quaternion::AngleAxis(Yaw(), rotation * Vector3::Forward()) * rotation;
    transform.SetRotation(rotation);
    engine::SceneObject* object = HitObject(hit);
    WallController* wall = object != nullptr ? object->GetComponent<WallController>() : nullptr;
    m_hitWall = engine::Handle<WallController>(wall);
    return wall != nullptr;
}

RoomController* WallFurnitureItemPlacementTemplate::TargetRoom() const {
    const WallController* wall = m_hitWall.Get();
    return wall != nullptr ? wall->ParentRoom() : nullptr;
}

// Reverses the roll made in Aim, so a moved item starts at the angle it hangs at. The reference is
// the right direction an unrolled item with the same facing would have, found by turning the
// facing 90 degrees about the vertical.
float WallFurnitureItemPlacementTemplate::StartYawOf(const IPreviewPlacedItem& item) const {
    const auto* component = dynamic_cast<const engine::Component*>(&item);
    if (component == nullptr) {
        return 0.0f;
    }
    const engine::Transform& transform = component->GetTransform();
    const Vector3 forward = transform.Forward();
    const Vector3 unrolledRight = Quaternion::AngleAxis(90.0f, Vector3::Up()) * forward;
    // Signed about the facing, so a roll of 270 degrees is not read back as 90.
    float yaw = Vector3::SignedAngle(unrolledRight, transform.Right(), forward);
    // A roll of 270 is measured as -90, and adding 360 gives 270 again.
    if (yaw < 0.0f) {
        yaw += 360.0f;
    }
    return yaw;
}

// ---- surface ----

SurfacePlacingItemPlacementTemplate::SurfacePlacingItemPlacementTemplate()
    : PlacementPreview(KindRules{PlacedItemKind::SurfacePlacing, true, true, false, true,
                                 KindRules::MoveSound::None}) {}

void SurfacePlacingItemPlacementTemplate::ReadFields(const engine::Json& fields) {
    PlacementPreview::ReadFields(fields);
    PlaceOnFloor = engine::fields::ValueOr(fields, "PlaceOnFloor", PlaceOnFloor);
    PlaceOnFurniture = engine::fields::ValueOr(fields, "PlaceOnFurniture", PlaceOnFurniture);
}

bool SurfacePlacingItemPlacementTemplate::Aim(const engine::RaycastHit& hit) {
    const Vector3 p = hit.point;
    CachedTransform().SetPosition({SnapToGridStep(p.x), p.y, SnapToGridStep(p.z)});
    engine::SceneObject* object = HitObject(hit);
    if (object == nullptr) {
        return false;
    }
    const bool level = Vector3::Angle(Vector3::Up(), hit.normal) <= kMaxTilt;
    // TestTarget comes first on purpose: it has to run even on a tilted face, so that m_targetRoom
    // and the stored answer belong to the object now aimed at.
    return TestTarget(*object) && level;
}

bool SurfacePlacingItemPlacementTemplate::TestTarget(engine::SceneObject& object) {
    // The answer depends on the held item's template as well, so both make the key.
    if (m_lastTarget.Get() == &object && m_lastItem == &Item()) {
        return m_lastTargetResult;
    }
    // The key is stored before the tests and the result starts as a refusal, so a target that
    // passes none of them is remembered as refused. m_targetRoom belongs to the stored answer and
    // stays valid for repeated hits.
    m_lastTarget = engine::Handle<engine::SceneObject>(&object);
    m_lastItem = &Item();
    m_targetRoom = nullptr;
    m_lastTargetResult = false;
    const FloorController* floor = object.GetComponent<FloorController>();
    // With PlaceOnFloor off, a floor is not refused here but goes on to the furniture test like
    // any other object.
    if (PlaceOnFloor && floor != nullptr) {
        m_targetRoom = floor->ParentRoom();
        m_lastTargetResult = true;
    } else if (PlaceOnFurniture) {
        // The collider hit may be only a part linked to the real item, so the support is looked up
        // on the linked object. Other kinds are refused, which means surface items can't be
        // stacked on each other.
        if (const auto* support = Linked(object).GetComponent<IPlacedItemSupport>()) {
            const PlacedItemKind kind = support->PlacedKind();
            if (kind == PlacedItemKind::Furniture || kind == PlacedItemKind::WallFurniture ||
                kind == PlacedItemKind::Door) {
                m_targetRoom = support->SupportRoom();
                m_lastTargetResult = true;
            }
        }
    }
    return m_lastTargetResult;
}

// ---- backyard ----

BackyardItemPlacementTemplate::BackyardItemPlacementTemplate()
    : PlacementPreview(KindRules{PlacedItemKind::Backyard, true, false, true, false,
                                 KindRules::MoveSound::Before}) {}

// Orients the preview on every ray, because its tilt depends on the ground under it.
bool BackyardItemPlacementTemplate::Aim(const engine::RaycastHit& hit) {
    engine::Transform& transform = CachedTransform();
    const Vector3 p = hit.point;
    transform.SetPosition({SnapToGridStep(p.x), p.y, SnapToGridStep(p.z)});
    const bool slopeOk = std::abs(Vector3::Angle(Vector3::Up(), hit.normal)) < kMaxSlope;
    if (slopeOk) {
        // The right-hand rotation acts first: it tips the item's up direction onto the normal,
        // then the yaw turns it about that normal. In the other order a yawed item would not stand
        // square to the slope.
        transform.SetRotation(Quaternion::AngleAxis(Yaw(), hit.normal) *
                              Quaternion::FromToRotation(Vector3::Up(), hit.normal));
    } else {
        // On ground too steep to build on, the preview stays upright with its yaw and the pose is
        // refused below.
        transform.SetRotation(Quaternion::AngleAxis(Yaw(), Vector3::Up()));
    }
    engine::SceneObject* object = HitObject(hit);
    return object != nullptr && slopeOk && TestTarget(*object);
}

bool BackyardItemPlacementTemplate::TestTarget(engine::SceneObject& object) {
    if (m_lastTarget.Get() == &object && m_lastItem == &Item()) {
        return m_lastTargetResult;
    }
    m_lastTarget = engine::Handle<engine::SceneObject>(&object);
    m_lastItem = &Item();
    m_lastTargetResult = false;
    // Bare ground takes any backyard item, so this comes before the item's own restriction, which
    // concerns only ground-like items.
    if (object.GetComponent<GroundMarker>() != nullptr) {
        m_lastTargetResult = true;
        return true;
    }
    const ItemBackyardProperties& backyard = Item().BackyardProperties();
    if (backyard.Initialized && !backyard.CanPlaceOnGroundSurfaces) {
        // The stored result is already false, so this refusal is remembered too.
        return false;
    }
    // A ground item (a deck): the house's backyard item, or one that answers for itself.
    const auto groundOf = [](engine::SceneObject& candidate) -> std::optional<bool> {
        // No value means the object is not a backyard item and its link may still answer; false is
        // a final no from a backyard item that can't be built on.
        if (const auto* item = candidate.GetComponent<BackyardItemPlacedController>()) {
            return item->GroundSurface();
        }
        if (const auto* support = candidate.GetComponent<IPlacedItemSupport>();
            support != nullptr && support->PlacedKind() == PlacedItemKind::Backyard) {
            return support->IsGroundSurface();
        }
        return std::nullopt;
    };
    std::optional<bool> ground = groundOf(object);
    // The link is followed only when the hit object gives no answer of its own. Without a link
    // this asks the same object again and the result ends as false.
    if (!ground) {
        ground = groundOf(Linked(object));
    }
    m_lastTargetResult = ground.value_or(false);
    return m_lastTargetResult;
}

// ---- doors and windows ----

void InteriorPlacerItemPlacementTemplate::ReadFields(const engine::Json& fields) {
    GlobalOrientation = engine::fields::Vector3Or(fields, "GlobalOrientation", GlobalOrientation);
}

void InteriorPlacerItemPlacementTemplate::OnInit() {
    if (const GameLocationData* location = CurrentLocation()) {
        FloorHeights = location->FloorsData();
    }
}

// Clearing the slot makes Confirm do nothing until a ray has found one in this use.
void InteriorPlacerItemPlacementTemplate::OnTakenFromPool() {
    m_targetPlacer = {};
    m_suppliedByJob = false;
    m_atWork = HasCurrentWork();
}

void InteriorPlacerItemPlacementTemplate::OnItemSet() {
    RefreshJobSupply();
    SetInteractionHint(false);
}

void InteriorPlacerItemPlacementTemplate::RefreshJobSupply() {
    m_suppliedByJob = SuppliedByWork(m_atWork, Item());
}

// Unlike the other previews there is no tint or free-space test: a slot that accepts the item is
// the whole condition, and m_targetPlacer holds the result.
void InteriorPlacerItemPlacementTemplate::OnUpdate(float dt) {
    m_rayTimer -= dt;
    if (m_rayTimer > 0.0f) {
        return;
    }
    m_rayTimer = PlacementPreview::kRayInterval;
    engine::RaycastHit hit;
    // The slots are triggers: this ray follows the engine's global trigger rule.
    if (!RaycastFromScreenCentre(hit, PlacementPreview::kRayDistance, kRayMask,
                                 engine::QueryTriggerInteraction::UseGlobal)) {
        return;
    }
    engine::Transform& transform = CachedTransform();
    engine::SceneObject* object = HitObject(hit);
    InteriorPlacer* slot = object != nullptr ? object->GetComponent<InteriorPlacer>() : nullptr;
    if (slot != nullptr && slot->Accepts(Item())) {
        m_targetPlacer = engine::Handle<InteriorPlacer>(slot);
        const engine::Transform& slotTransform = object->GetTransform();
        // The preview takes the slot's exact pose, without grid or yaw. The price is written on
        // every such ray, so a change in job supply shows up without a refresh flag.
        transform.SetPositionAndRotation(slotTransform.Position(), slotTransform.Rotation());
        SetInteractionHint(true, PriceText(m_suppliedByJob ? 0 : PlacementPrice(Item())));
        return;
    }
    m_targetPlacer = {};
    const Vector3 p = hit.point;
    // Away from a slot the preview floats one unit above the floor below the hit: a hit at 1.4
    // with floors at 0 and 3 gives a height of 1.
    transform.SetPosition(
        {SnapToGridStep(p.x), FloorHeightBelow(FloorHeights, p.y) + 1.0f, SnapToGridStep(p.z)});
    // The default GlobalOrientation (0, 1, 0) equals up, which leaves the preview unrotated.
    transform.SetRotation(Quaternion::FromToRotation(Vector3::Up(), GlobalOrientation));
    SetInteractionHint(false);
}

void InteriorPlacerItemPlacementTemplate::Confirm() {
    InteriorPlacer* slot = m_targetPlacer.Get();
    // Asked again: a second use before the next ray finds the slot just filled.
    if (slot == nullptr || !slot->Accepts(Item()) || !slot->IsEmpty()) {
        return;
    }
    const ItemBase& item = Item();
    if (m_atWork && m_suppliedByJob) {
        slot->PlaceItem(item, true, true);
        RefreshJobSupply();
        return;
    }
    const int price = PlacementPrice(item);
    // Paid only once the door or window stands in its slot.
    if (!CanPay(price) || !slot->PlaceItem(item, false, true)) {
        return;
    }
    // CanPay has already compared the total; this takes the money, after PlaceItem has had its
    // chance to refuse.
    if (!MoneyWallet::Instance().TrySpend(price, true)) {
        engine::Log::Error("Payment for " + item.Name() + " failed after it was placed");
        return;
    }
    PlaySound(kMoneySound);
    if (!m_atWork) {
        LogPlaceItem(item);
    }
}

void RegisterPreviewComponents() {
    using engine::ComponentRegistry;
    // The strings are the names the types are registered under, separate from the C++ names.
    // Renaming a class leaves them valid, while changing a string breaks the template resources
    // that use it.
    ComponentRegistry::Register<FurnitureItemPlacementTemplate>("FurnitureItemPlacementTemplate");
    ComponentRegistry::Register<CeilingItemPlacementTemplate>("CeilingItemPlacementTemplate");
    ComponentRegistry::Register<WallFurnitureItemPlacementTemplate>(
        "WallFurnitureItemPlacementTemplate");
    ComponentRegistry::Register<SurfacePlacingItemPlacementTemplate>(
        "SurfacePlacingItemPlacementTemplate");
    ComponentRegistry::Register<BackyardItemPlacementTemplate>("BackyardItemPlacementTemplate");
    ComponentRegistry::Register<InteriorPlacerItemPlacementTemplate>(
        "InteriorPlacerItemPlacementTemplate");
}

}  // namespace game
