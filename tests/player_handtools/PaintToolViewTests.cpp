/*
 * Plays the paint roller and the putty knife against fake buckets, walls and holes, and checks the
 * hints, flags, states, charges and sounds that follow. Both tools go through the same cycle: a
 * press at a bucket loads them, a press at a surface or hole spends the load, and the tool view
 * decides what a press may do from the object aimed at. The tests move objects into and out of the
 * aim and let time run before they read a hint or press, because the view notices a change with
 * some delay. Two parameterised suites go through the order in which refusals and permissions are
 * picked.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "house/mess/InteractiveObjectLink.h"
#include "player_handtools/ToolViewsFixture.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;

namespace IT = InteractionTool;

// Fixture for the roller tests. The roller starts empty, so a test that needs paint has to go
// through a bucket first.
class PaintRollerView : public ToolViewsTest {
protected:
    // Runs out the delay that follows equipping, so callers can read the first hint or send a
    // press straight away.
    PaintRollerHeldItemController& EquipRoller() {
        auto& roller = Equip<PaintRollerHeldItemController>("roller");
        PastTheDelay();
        return roller;
    }
    // Takes paint from a bucket of that paint in front, then takes the bucket away.
    FakePaintBucket* Load(PaintRollerHeldItemController& roller, const char* paint) {
        auto* bucket = AddObject<FakePaintBucket>(std::string("Bucket_") + paint, -0.9f);
        bucket->paint = &Item(paint);
        // The bucket must be noticed before the press, since the press acts on the object the view
        // has found.
        Seconds(0.6f);
        SendPlayerEvent("StartUse");
        // The paint is added to the message because many tests share this helper, and a failure
        // here would not show which paint was being loaded.
        EXPECT_TRUE(In(roller, roller.GetPaint())) << paint;
        // Filling takes one second divided by the coefficient of 3.7, about 0.27 s, so 0.5 s
        // leaves room for a full load.
        Seconds(0.5f);
        // The release is needed: a full roller stays in the GetPaint state for as long as the
        // press is held.
        SendPlayerEvent("StopUse");
        Away(*bucket);
        return bucket;
    }
};

// The typical road: an empty roller is refused by the wall, loads from the bucket, paints the
// wall over several frames while its look thins and whitens, and one charge is gone.
TEST_F(PaintRollerView, TakesPaintFromTheBucketAndPaintsTheWallOverSeveralFrames) {
    InteractiveSurface* wall = AddSurface("Wall", BuildingPart::Wall, "putty_wall");
    auto& roller = EquipRoller();
    PaintRollerToolController& tool = *roller.ToolView();
    // The fraction is dropped, not rounded: 3.7 gives 3 charges, where rounding would give 4.
    EXPECT_EQ(tool.MaxCharges(), 3);  // An interaction coefficient of 3.7.
    EXPECT_EQ(tool.Charges(), 0);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_need_get_paint_from_bucket)");
    EXPECT_FALSE(tool.CanInteract());
    SendPlayerEvent("StartUse");  // The stroke is prepared, but nothing to paint.
    EXPECT_TRUE(In(roller, roller.Idle()));

    // The wall stays where it is. The bucket stands in front of it and takes over the aim, so the
    // hint changes from the wall's to the bucket's.
    FakePaintBucket* bucket = AddObject<FakePaintBucket>("Bucket", -0.9f);
    bucket->paint = &Item("paint_blue");
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_collect_the_paint)");
    EXPECT_TRUE(tool.CanGetPaintFromBucket());
    EXPECT_TRUE(tool.CanInteract());
    EXPECT_THAT(bucket->calls, ElementsAre("begin 128"));  // Begun at once, also while idle.
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(roller, roller.GetPaint()));
    Seconds(0.4f);  // One second at coefficient 3.7.
    // What the bucket has left, not the number of fills made. At 0 a bucket is refused as used up.
    EXPECT_EQ(bucket->retries, 2);
    EXPECT_EQ(tool.Charges(), 3);
    EXPECT_EQ(tool.LoadedPaint(), &Item("paint_blue"));
    EXPECT_TRUE(In(roller, roller.GetPaint()));  // Filling up does not end the state.
    Seconds(0.2f);
    engine::MeshRenderer* mesh = tool.RollerMeshRenderer();
    ASSERT_NE(mesh, nullptr);
    EXPECT_NEAR(mesh->GetMaterial()->GetMainColor().b, 1.0f, 1e-4f);
    // Red is the channel to watch later: the blue paint has none, while the white of an empty
    // roller has it in full, so red rises from 0 towards 1 as the charges go.
    EXPECT_NEAR(mesh->GetMaterial()->GetMainColor().r, 0.0f, 1e-4f);
    EXPECT_NEAR(mesh->GetTransform().LocalScale().y, 1.5f, 1e-4f);
    SendPlayerEvent("StopUse");

    Away(*bucket);
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_to_paint)");
    EXPECT_FALSE(tool.CanGetPaintFromBucket());
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(roller, roller.Action()));
    // Cleared after the press so that the counts below cover this stroke and not the filling
    // before it.
    house.heard.clear();
    ui->progresses.clear();
    Seconds(0.5f);  // Half of the wall's one second.
    EXPECT_TRUE(wall->ProcessRunning());
    // Three charges: the first stroke ends a third of the way to an empty, white, thin roller.
    const engine::Color colour = mesh->GetMaterial()->GetMainColor();
    // One charge of three takes red from 0 to 1/3 and the height from 1.5 to about 1.333. Halfway
    // through the stroke both must lie strictly between those ends, which shows that the look
    // changes during the work and not in one step when it is done.
    EXPECT_GT(colour.r, 0.0f);
    EXPECT_LT(colour.r, 1.0f / 3.0f);
    EXPECT_LT(mesh->GetTransform().LocalScale().y, 1.5f);
    EXPECT_GT(mesh->GetTransform().LocalScale().y, 1.5f - 0.5f / 3.0f);
    // With the 0.5 s above this makes 1.1 s, just past the wall's one second.
    Seconds(0.6f);
    EXPECT_EQ(&wall->AppliedItem(), &Item("paint_blue"));
    EXPECT_EQ(house.Count("SurfaceChanged"), 1);
    EXPECT_EQ(tool.Charges(), 2);
    EXPECT_NEAR(mesh->GetMaterial()->GetMainColor().r, 1.0f / 3.0f, 0.02f);
    // Full progress must be reported once; a second report would mean that the finished stroke was
    // completed again.
    EXPECT_EQ(std::count_if(ui->progresses.begin(), ui->progresses.end(),
                            [](float p) { return p >= 1.0f; }),
              1);
    // Still in use, the painted wall is refused and the view's own use ends.
    Seconds(0.3f);
    // The item's state follows the press, which is still held, while the view's use follows the
    // target. The two may differ, and here they do.
    EXPECT_TRUE(In(roller, roller.Action()));
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_already_painted)");
    EXPECT_FALSE(tool.InteractState());
}

// One row of the roller's decision table: what is aimed at, what is loaded, and the hint and
// permission that must come out.
struct RollerScanCase {
    const char* name;
    const char* applied;  // The wall's finish.
    const char* loaded;   // The paint taken first, or nullptr for an empty roller.
    int holes;            // Holes on the wall...
    bool puttied;         // ...all puttied, or none.
    BuildingPart part;
    const char* hint;  // The hint shown.
    bool canInteract;
};

class RollerScan : public PaintRollerView, public ::testing::WithParamInterface<RollerScanCase> {};

// Builds the wall a row describes, then checks the view's answer twice: through its hint and flag,
// and through whether a press really reaches the Action state.
TEST_P(RollerScan, PicksTheFirstMatchingRow) {
    const RollerScanCase& c = GetParam();
    auto& roller = EquipRoller();
    if (c.loaded != nullptr) {
        Load(roller, c.loaded);
    }
    InteractiveSurface* wall = AddSurface("Wall", c.part, c.applied, 0.5f);
    for (int i = 0; i < c.holes; ++i) {
        WallHole* hole = AddHole(*wall, "Hole" + std::to_string(i));
        if (c.puttied) {
            hole->Putty(false);
        }
        // Moves the hole out of the aim so that the wall itself is looked at. The wall still
        // counts the hole, which is what the rows with holes rely on.
        Away(*hole);
    }
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), std::string("ShowInteractionHint(") + c.hint + ")");
    EXPECT_EQ(roller.ToolView()->CanInteract(), c.canInteract);
    SendPlayerEvent("StartUse");
    EXPECT_EQ(In(roller, roller.Action()), c.canInteract);
}

// Rows are chosen to differ from a paintable wall in one respect. HolesNotPuttied has a loaded
// roller and a finish that takes paint, so the open hole alone causes the refusal. SamePaint and
// SamePaintWithPuttiedHoles differ just in the two puttied holes, which turn a refusal into a new
// coat. The names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    PaintRollerView, RollerScan,
    ::testing::Values(RollerScanCase{"HolesNotPuttied", "putty_wall", "paint_blue", 1, false,
                                     BuildingPart::Wall, "ui-hint_need_plow_holes", false},
                      RollerScanCase{"NoCharges", "putty_wall", nullptr, 0, false,
                                     BuildingPart::Wall, "ui-hint_need_get_paint_from_bucket",
                                     false},
                      RollerScanCase{"NewColour", "paint_red", "paint_blue", 0, false,
                                     BuildingPart::Wall, "ui-hint_to_paint", true},
                      RollerScanCase{"SamePaint", "paint_blue", "paint_blue", 0, false,
                                     BuildingPart::Wall, "ui-hint_already_painted", false},
                      RollerScanCase{"SamePaintWithPuttiedHoles", "paint_blue", "paint_blue", 2,
                                     true, BuildingPart::Wall, "ui-hint_to_paint", true},
                      RollerScanCase{"FloorPaintOnAWall", "putty_wall", "paint_floor", 0, false,
                                     BuildingPart::Wall, "ui-hint_cant_apply_here", false},
                      RollerScanCase{"WallPaintOnAFloor", "putty_wall", "paint_blue", 0, false,
                                     BuildingPart::Floor, "ui-hint_cant_apply_here", false},
                      // A brick wall takes only putty: the wrong tool.
                      RollerScanCase{"BrickWall", "", "paint_blue", 0, false, BuildingPart::Wall,
                                     "ui-hint_need_putty", false}),
    [](const auto& param) { return std::string(param.param.name); });

// Goes through three states of the bucket and roller in turn: roller full of that colour, roller
// partly used, and bucket empty. Each part starts from the charges the one before it left.
TEST_F(PaintRollerView, ABucketItCannotTakeFromIsRefusedWithItsReason) {
    auto& roller = EquipRoller();
    PaintRollerToolController& tool = *roller.ToolView();
    FakePaintBucket* bucket = Load(roller, "paint_blue");
    ASSERT_EQ(tool.Charges(), 3);

    // Full of that colour: refused, and "StartUse" does nothing.
    bucket->GetTransform().SetPosition(engine::Vector3(0, 1.6f, -0.9f));
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_paint_roller_is_full)");
    EXPECT_FALSE(tool.CanInteract());
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(roller, roller.Idle()));
    Away(*bucket);

    // One charge used: taking that colour again restores all of them.
    AddSurface("Wall", BuildingPart::Wall, "putty_wall");
    Seconds(0.6f);
    SendPlayerEvent("StartUse");
    // Long enough for one wall, which takes one second, so exactly one of the three charges is
    // spent.
    Seconds(1.2f);
    SendPlayerEvent("StopUse");
    ASSERT_EQ(tool.Charges(), 2);
    bucket->GetTransform().SetPosition(engine::Vector3(0, 1.6f, -0.9f));
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_collect_the_paint)");
    SendPlayerEvent("StartUse");
    Seconds(0.4f);
    EXPECT_EQ(tool.Charges(), 3);
    SendPlayerEvent("StopUse");

    // A used-up bucket of another colour.
    FakePaintBucket* empty = AddObject<FakePaintBucket>("Empty", -1.5f);
    empty->paint = &Item("paint_red");
    empty->retries = 0;
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_paint_is_over)");
    // This flag tells that a bucket is aimed at, even one with nothing left; whether a press does
    // anything is told by CanInteract.
    EXPECT_TRUE(tool.CanGetPaintFromBucket());
    EXPECT_FALSE(tool.CanInteract());
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(roller, roller.Idle()));
}

// Objects that carry the paint or bucket flag without being a surface or a bucket (a link to a
// surface) are refused with an empty hint instead of being read as one.
TEST_F(PaintRollerView, AnObjectWithThePaintFlagThatIsNoSurfaceIsRefused) {
    // Placed out of reach at 5.0, the wall serves merely as the object the link refers to.
    InteractiveSurface* wall = AddSurface("Wall", BuildingPart::Wall, "putty_wall", 5.0f);
    auto* link = Box("Link")->AddComponent<InteractiveObjectLink>();
    link->SetReferenceObject(&wall->Object());
    auto& roller = EquipRoller();
    // Loaded first, so that the refusal below cannot be put down to missing charges.
    Load(roller, "paint_red");
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint()");
    EXPECT_FALSE(roller.ToolView()->CanInteract());
    Away(*link);

    FakeObject* fake = AddObject("NotABucket");
    // The flag alone says bucket; the object lacks the bucket's interface. No call may reach it.
    fake->type = IT::PaintBucketObject;
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint()");
    EXPECT_THAT(fake->calls, ::testing::IsEmpty());
}

// A stroke takes effect when it completes: broken off halfway, it leaves the old finish on the
// wall and the charge on the roller.
TEST_F(PaintRollerView, SweepingFromAWallBeingPaintedOntoGarbageCancelsItsRepaint) {
    InteractiveSurface* wall = AddSurface("Wall", BuildingPart::Wall, "paint_red", 0.5f);
    auto& roller = EquipRoller();
    Load(roller, "paint_blue");
    Seconds(0.6f);
    SendPlayerEvent("StartUse");
    Seconds(0.5f);
    ASSERT_TRUE(wall->ProcessRunning());
    // Placed between the player and the wall while the press is held, so the target changes
    // without a release.
    FakeObject* garbage = AddObject("Garbage", -0.9f);
    Seconds(0.3f);
    EXPECT_FALSE(wall->ProcessRunning());
    EXPECT_EQ(&wall->AppliedItem(), &Item("paint_red"));
    EXPECT_EQ(LastHint(), "ShowInteractionHint()");  // The hands' object: no tool to ask for.
    EXPECT_THAT(garbage->calls, ::testing::IsEmpty());
    EXPECT_EQ(roller.ToolView()->Charges(), 3);  // Nothing was used.
}

// Fixture for the knife tests. Unlike the roller with its charges, the knife is either loaded or
// not, and one load does one job.
class PuttyKnifeView : public ToolViewsTest {
protected:
    PuttyKnifeHeldItemController& EquipKnife() {
        auto& knife = Equip<PuttyKnifeHeldItemController>("knife");
        PastTheDelay();
        return knife;
    }
    // A plain object with the bucket flag is enough for the knife. Callers pass 5.0 to keep it out
    // of reach until TakePutty brings it in front.
    FakeObject* AddPuttyBucket(float z = -0.9f) {
        FakeObject* bucket = AddObject("PuttyBucket", z);
        bucket->type = IT::PuttyBucketObject;
        bucket->hint = "ui-hint_collect_the_putty";
        bucket->duration = 2.0f;
        return bucket;
    }
    // Brings the bucket into the aim, holds the press until the knife is loaded, and takes the
    // bucket away again. The knife must be empty, since a loaded one takes nothing.
    void TakePutty(PuttyKnifeHeldItemController& knife, FakeObject& bucket) {
        bucket.GetTransform().SetPosition(engine::Vector3(0, 1.6f, -0.9f));
        Seconds(0.6f);
        SendPlayerEvent("StartUse");
        EXPECT_TRUE(In(knife, knife.GetPutty()));
        Seconds(1.1f);  // Two seconds at coefficient 2.
        SendPlayerEvent("StopUse");
        Away(bucket);
    }
};

// Two holes in a row need two loads: after the first is filled, the second asks for putty.
TEST_F(PuttyKnifeView, EachHoleNeedsALoadOfPutty) {
    InteractiveSurface* wall = AddSurface("Wall", BuildingPart::Wall, "", 2.0f);
    WallHole* first = AddHole(*wall, "First");
    WallHole* second = AddHole(*wall, "Second");
    // Both holes start in the same aim, so the second waits elsewhere until the first is filled.
    Away(*second);
    auto& knife = EquipKnife();
    PuttyKnifeToolController& tool = *knife.ToolView();
    ASSERT_NE(tool.KnifePuttyMeshRenderer(), nullptr);
    EXPECT_FALSE(tool.KnifePuttyMeshRenderer()->Enabled());
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_need_get_putty_in_bucket)");

    FakeObject* bucket = AddPuttyBucket(5.0f);
    TakePutty(knife, *bucket);
    EXPECT_TRUE(tool.HasPutty());
    EXPECT_TRUE(tool.KnifePuttyMeshRenderer()->Enabled());
    EXPECT_EQ(Plays("putty_knife_get_putty"), 1);
    // The press lasted 1.1 s and the load takes 1 s, so the single play, stop and completion also
    // show that a filled knife does not start over while the press is held.
    EXPECT_EQ(Stops("putty_knife_get_putty"), 1);
    EXPECT_EQ(std::count(bucket->calls.begin(), bucket->calls.end(), "complete"), 1);

    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_to_putty)");
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(knife, knife.Action()));
    Seconds(0.5f);
    EXPECT_FALSE(first->InPuttyState);
    Seconds(0.6f);  // Two seconds at coefficient 2.
    EXPECT_TRUE(first->InPuttyState);
    EXPECT_EQ(house.Count("HoleClosed"), 1);
    EXPECT_FALSE(tool.HasPutty());
    EXPECT_FALSE(tool.KnifePuttyMeshRenderer()->Enabled());
    EXPECT_EQ(Plays("plastering"), 1);
    // Read before the release: the sound ends with the work, not with the press.
    EXPECT_EQ(Stops("plastering"), 1);
    SendPlayerEvent("StopUse");

    Away(*first);
    second->GetTransform().SetPosition(engine::Vector3(0, 1.6f, -1.05f));
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_need_get_putty_in_bucket)");
    EXPECT_FALSE(tool.CanInteract());
}

TEST_F(PuttyKnifeView, TheLoadedKnifeAtTheBucketShowsAnEmptyHintAndDoesNothing) {
    auto& knife = EquipKnife();
    FakeObject* bucket = AddPuttyBucket(5.0f);
    TakePutty(knife, *bucket);
    ASSERT_TRUE(knife.ToolView()->HasPutty());
    // Drops the calls of the first load, so that the list stays empty unless the loaded knife
    // touches the bucket again.
    bucket->calls.clear();
    bucket->GetTransform().SetPosition(engine::Vector3(0, 1.6f, -0.9f));
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint()");
    EXPECT_FALSE(knife.ToolView()->CanInteract());
    SendPlayerEvent("StartUse");  // The bucket state, whatever the view says...
    EXPECT_TRUE(In(knife, knife.GetPutty()));
    // Twice the second a load takes, so a load wrongly begun would have had time to finish and
    // show.
    Seconds(2.0f);
    EXPECT_THAT(bucket->calls, ::testing::IsEmpty());  // ...but nothing is taken.
    EXPECT_TRUE(knife.ToolView()->HasPutty());
}

// One row of the knife's decision table. An empty finish and a null one mean different things: the
// first aims at a bare brick surface, the second at the hole itself.
struct KnifeScanCase {
    const char* name;
    const char* applied;  // The surface's finish ("" brick); nullptr: a hole is aimed at.
    bool loaded;
    int holes;
    bool puttied;
    BuildingPart part;
    const char* hint;
    bool canInteract;
};

class KnifeScan : public PuttyKnifeView, public ::testing::WithParamInterface<KnifeScanCase> {};

TEST_P(KnifeScan, PicksTheFirstMatchingRow) {
    const KnifeScanCase& c = GetParam();
    auto& knife = EquipKnife();
    if (c.loaded) {
        TakePutty(knife, *AddPuttyBucket(5.0f));
    }
    // With a null finish the wall goes out of reach at 5.0 and the first hole stays in the aim;
    // otherwise the wall is at 0.5 and its holes are moved off. So OpenHoleLoaded aims at Hole0,
    // while HolesNotPuttied aims at the wall that owns it.
    InteractiveSurface* wall = AddSurface("Wall", c.part, c.applied != nullptr ? c.applied : "",
                                          c.applied != nullptr ? 0.5f : 5.0f);
    for (int i = 0; i < c.holes; ++i) {
        WallHole* hole = AddHole(*wall, "Hole" + std::to_string(i));
        if (c.puttied) {
            hole->Putty(false);
        }
        if (c.applied != nullptr || i > 0) {
            Away(*hole);
        }
    }
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), std::string("ShowInteractionHint(") + c.hint + ")");
    EXPECT_EQ(knife.ToolView()->CanInteract(), c.canInteract);
    SendPlayerEvent("StartUse");
    EXPECT_EQ(In(knife, knife.Action()), c.canInteract);
}

// Loaded and empty rows come in pairs for the hole and the brick wall. PaintedWithPuttiedHoles has
// an empty hint yet allows the work, so an empty hint does not by itself mean a refusal;
// PaintedWall shows that without the holes the same finish is refused.
INSTANTIATE_TEST_SUITE_P(
    PuttyKnifeView, KnifeScan,
    ::testing::Values(KnifeScanCase{"OpenHoleLoaded", nullptr, true, 1, false, BuildingPart::Wall,
                                    "ui-hint_to_putty", true},
                      KnifeScanCase{"OpenHoleEmpty", nullptr, false, 1, false, BuildingPart::Wall,
                                    "ui-hint_need_get_putty_in_bucket", false},
                      KnifeScanCase{"BrickLoaded", "", true, 0, false, BuildingPart::Wall,
                                    "ui-hint_to_putty", true},
                      KnifeScanCase{"BrickEmpty", "", false, 0, false, BuildingPart::Wall,
                                    "ui-hint_need_get_putty_in_bucket", false},
                      KnifeScanCase{"HolesNotPuttied", "paint_red", true, 1, false,
                                    BuildingPart::Wall, "ui-hint_need_plow_holes", false},
                      // A finished surface has no putty hint of its own.
                      KnifeScanCase{"PaintedWithPuttiedHoles", "paint_red", true, 1, true,
                                    BuildingPart::Wall, "", true},
                      KnifeScanCase{"BrickFloor", "", true, 0, false, BuildingPart::Floor,
                                    "ui-hint_cant_apply_here", false},
                      // A painted wall without holes takes no putty: the knife is the wrong tool.
                      KnifeScanCase{"PaintedWall", "paint_red", true, 0, false, BuildingPart::Wall,
                                    "ui-hint_need_wallpapers_or_paint_or_tile", false}),
    [](const auto& param) { return std::string(param.param.name); });

// A whole brick wall costs one load, the same as a single hole, and ends up with the putty finish
// that paint and coverings need.
TEST_F(PuttyKnifeView, ABrickWallTakesThePuttyWallItemAndItsHolesGo) {
    InteractiveSurface* wall = AddSurface("Wall", BuildingPart::Wall, "", 0.5f);
    auto& knife = EquipKnife();
    TakePutty(knife, *AddPuttyBucket(5.0f));
    Seconds(0.6f);
    SendPlayerEvent("StartUse");
    Seconds(1.2f);  // Putty lasts one second, whatever the coefficient.
    EXPECT_EQ(&wall->AppliedItem(), &Item("putty_wall"));
    EXPECT_EQ(wall->CurrentSurfaceState, SurfaceState::Putty);
    EXPECT_EQ(house.Count("SurfaceChanged"), 1);
    EXPECT_FALSE(knife.ToolView()->HasPutty());
}

TEST_F(PuttyKnifeView, AnotherToolsObjectStopsTheKnifesUse) {
    FakeObject* spot = AddObject("Spot");
    spot->type = IT::Mop;
    auto& knife = EquipKnife();
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_need_mop)");
    FakeObject* bucket = AddPuttyBucket(5.0f);
    Away(*spot);
    bucket->GetTransform().SetPosition(engine::Vector3(0, 1.6f, -0.9f));
    Seconds(0.6f);
    SendPlayerEvent("StartUse");
    // Checked with no time passed: the press itself starts the view's use, so there is something
    // to stop below.
    ASSERT_TRUE(knife.ToolView()->InteractState());
    Away(*bucket);
    spot->GetTransform().SetPosition(engine::Vector3(0, 1.6f, -0.5f));
    // Enough for the new target to be noticed, but well short of the second a load takes, so the
    // knife is still empty when the use is stopped.
    Seconds(0.3f);
    EXPECT_FALSE(knife.ToolView()->InteractState());  // Stopped...
    EXPECT_TRUE(In(knife, knife.GetPutty()));         // ...while the press is still held.
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_need_mop)");
    EXPECT_FALSE(knife.ToolView()->HasPutty());
}

}  // namespace
}  // namespace game::held_test
