#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "house/mess/InteractiveObjectLink.h"
#include "player_handtools/ToolViewsFixture.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace IT = InteractionTool;

class FinishToolView : public ToolViewsTest {
protected:
    TileHeldItemController& EquipTile() {
        auto& tile = Equip<TileHeldItemController>("tile_floor");
        PastTheDelay();
        return tile;
    }
};

// Tiles laid on a floor over several frames: hinted with the price, charged once when the floor
// is done, with the "money" sound; the next floor then finds the purse short.
TEST_F(FinishToolView, TilesAFloorAndChargesItsPriceOnce) {
    SetMoney(200);
    InteractiveSurface* floor = AddSurface("Floor", BuildingPart::Floor, "putty_wall");
    auto& tile = EquipTile();
    TileToolController& tool = *tile.ToolView();
    EXPECT_FALSE(tool.AtWork());
    EXPECT_EQ(LastHint(), "ShowInteractionHint(Lay tiles 150$)");
    EXPECT_TRUE(tool.CanInteract());
    EXPECT_TRUE(tool.IsEnoughMoney());
    SendPlayerEvent("StartUse");
    ASSERT_TRUE(In(tile, tile.Action()));
    Seconds(3.0f);
    EXPECT_TRUE(floor->ProcessRunning());  // Tiles take 3.5 s.
    EXPECT_EQ(Money(), 200);
    Seconds(0.6f);
    EXPECT_EQ(&floor->AppliedItem(), &Item("tile_floor"));
    EXPECT_EQ(house.Count("SurfaceChanged"), 1);
    EXPECT_EQ(Money(), 50);
    EXPECT_EQ(Plays("money"), 1);
    EXPECT_THAT(dialogs.names, IsEmpty());
    SendPlayerEvent("StopUse");

    Away(*floor);
    AddSurface("Second", BuildingPart::Floor, "putty_wall");
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(Lay tiles 150$)");  // The price still shows.
    EXPECT_TRUE(tool.CanInteract());
    EXPECT_FALSE(tool.IsEnoughMoney());
    EXPECT_EQ(tool.Target(), nullptr);  // Hinted, not begun.
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(tile, tile.Idle()));
}

TEST_F(FinishToolView, ExactlyEnoughMoneyPaysForOneSurface) {
    SetMoney(150);
    AddSurface("Floor", BuildingPart::Floor, "putty_wall");
    auto& tile = EquipTile();
    EXPECT_TRUE(tile.ToolView()->IsEnoughMoney());
    SendPlayerEvent("StartUse");
    Seconds(3.6f);
    EXPECT_EQ(Money(), 0);
}

// The money fell below the price after the scan: the wallet's dialog shows once, the work is
// cancelled and the floor stays as it was, however long the player holds on.
TEST_F(FinishToolView, APaymentRefusedAtCompletionCancelsTheWorkWithOneDialog) {
    SetMoney(200);
    InteractiveSurface* floor = AddSurface("Floor", BuildingPart::Floor, "putty_wall");
    auto& tile = EquipTile();
    SendPlayerEvent("StartUse");
    Seconds(1.0f);
    SetMoney(100);
    Seconds(2.6f);
    EXPECT_EQ(dialogs.names.size(), 1u);
    EXPECT_FALSE(floor->ProcessRunning());
    EXPECT_EQ(&floor->AppliedItem(), &Item("putty_wall"));
    EXPECT_EQ(Money(), 100);
    EXPECT_EQ(Plays("money"), 0);
    Seconds(5.0f);
    EXPECT_EQ(dialogs.names.size(), 1u);
    EXPECT_TRUE(In(tile, tile.Action()));  // Until the player lets go.
    EXPECT_FALSE(tile.ToolView()->InteractState());
    EXPECT_EQ(&floor->AppliedItem(), &Item("putty_wall"));
}

// On a job whose quest supplies the tiles: shown and laid for 0$, nothing charged, no "money";
// once the quest no longer needs them, the next floor is charged.
TEST_F(FinishToolView, TilesSuppliedByTheJobAreFreeUntilTheTaskIsDone) {
    SetMoney(500);
    work.atWork = true;
    work.supplied = {"tile_floor"};
    InteractiveSurface* first = AddSurface("First", BuildingPart::Floor, "putty_wall");
    auto& tile = EquipTile();
    TileToolController& tool = *tile.ToolView();
    EXPECT_TRUE(tool.AtWork());
    EXPECT_TRUE(tool.SuppliedByJob());
    EXPECT_EQ(LastHint(), "ShowInteractionHint(Lay tiles 0$)");
    SendPlayerEvent("StartUse");
    work.supplied.clear();  // Laying this floor completes the task.
    Seconds(3.6f);
    EXPECT_EQ(&first->AppliedItem(), &Item("tile_floor"));
    EXPECT_EQ(Money(), 500);
    EXPECT_EQ(Plays("money"), 0);
    EXPECT_FALSE(tool.SuppliedByJob());

    Away(*first);
    InteractiveSurface* second = AddSurface("Second", BuildingPart::Floor, "putty_wall");
    Seconds(0.3f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint(Lay tiles 150$)");
    Seconds(3.6f);
    EXPECT_EQ(&second->AppliedItem(), &Item("tile_floor"));
    EXPECT_EQ(Money(), 350);
    EXPECT_EQ(Plays("money"), 1);
}

// Away from work the quest is not asked: the tiles cost their price.
TEST_F(FinishToolView, OffTheJobTheQuestIsNotAsked) {
    SetMoney(500);
    work.atWork = false;
    work.supplied = {"tile_floor"};
    AddSurface("Floor", BuildingPart::Floor, "putty_wall");
    auto& tile = EquipTile();
    EXPECT_FALSE(tile.ToolView()->SuppliedByJob());
    EXPECT_EQ(LastHint(), "ShowInteractionHint(Lay tiles 150$)");
}

struct FinishScanCase {
    const char* name;
    const char* item;     // The held product.
    const char* applied;  // The surface's finish.
    BuildingPart part;
    int holes;
    bool puttied;
    const char* hint;
    bool canInteract;
};

class FinishScan : public FinishToolView, public ::testing::WithParamInterface<FinishScanCase> {};

TEST_P(FinishScan, PicksTheFirstMatchingRow) {
    const FinishScanCase& c = GetParam();
    SetMoney(1000);
    InteractiveSurface* surface = AddSurface("Surface", c.part, c.applied, 0.5f);
    for (int i = 0; i < c.holes; ++i) {
        WallHole* hole = AddHole(*surface, "Hole" + std::to_string(i));
        if (c.puttied) {
            hole->Putty(false);
        }
        Away(*hole);
    }
    registry->Equip(Make(c.item));
    PastTheDelay();
    auto* tool = dynamic_cast<SurfaceFinishToolController*>(
        registry->ActiveController()
            ->View()
            ->WeaponPlacer()
            ->GetComponentInChildren<SurfaceFinishToolController>(true));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(LastHint(), std::string("ShowInteractionHint(") + c.hint + ")");
    EXPECT_EQ(tool->CanInteract(), c.canInteract);
    SendPlayerEvent("StartUse");
    EXPECT_EQ(tool->InteractState(), c.canInteract);
}

INSTANTIATE_TEST_SUITE_P(
    FinishToolView, FinishScan,
    ::testing::Values(
        FinishScanCase{"FloorTileOnAWall", "tile_floor", "putty_wall", BuildingPart::Wall, 0, false,
                       "ui-hint_cant_apply_here", false},
        FinishScanCase{"HolesNotPuttied", "wallpaper_blue", "putty_wall", BuildingPart::Wall, 1,
                       false, "ui-hint_need_plow_holes", false},
        FinishScanCase{"SameWallpaper", "wallpaper_blue", "wallpaper_blue", BuildingPart::Wall, 0,
                       false, "ui-hint_wallpaper_already_pasted", false},
        FinishScanCase{"SameTiles", "tile_floor", "tile_floor", BuildingPart::Floor, 0, false,
                       "ui-hint_tile_is_already_laid", false},
        // Holes make a new covering possible.
        FinishScanCase{"SameWallpaperWithPuttiedHoles", "wallpaper_blue", "wallpaper_blue",
                       BuildingPart::Wall, 2, true, "Paste 150$", true},
        FinishScanCase{"PaintedWall", "wallpaper_blue", "paint_red", BuildingPart::Wall, 0, false,
                       "Paste 150$", true},
        FinishScanCase{"BrickWall", "wallpaper_blue", "", BuildingPart::Wall, 0, false,
                       "ui-hint_need_putty", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FinishToolView, AnObjectOfAnotherToolOrNoSurfaceIsRefused) {
    SetMoney(1000);
    FakeObject* spot = AddObject("Spot");
    spot->type = IT::Mop;
    auto& tile = EquipTile();
    EXPECT_EQ(LastHint(), "ShowInteractionHint(ui-hint_need_mop)");
    EXPECT_FALSE(tile.ToolView()->CanInteract());
    Away(*spot);

    InteractiveSurface* floor = AddSurface("Floor", BuildingPart::Floor, "putty_wall", 5.0f);
    auto* link = Box("Link")->AddComponent<InteractiveObjectLink>();
    link->SetReferenceObject(&floor->Object());
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "ShowInteractionHint()");
    EXPECT_FALSE(tile.ToolView()->CanInteract());
    Away(*link);

    FakeObject* moving = AddObject("Moving");
    moving->type = IT::NotInteractable;
    Seconds(0.6f);
    EXPECT_EQ(LastHint(), "HideInteractionHint");
}

// Sweeping the aim from a wall being covered onto furniture: the wall is released and its
// interaction cancelled; nothing is charged. The wallpaper's sound plays while it is covered.
TEST_F(FinishToolView, SweepingOntoFurnitureCancelsTheWallpaperWithoutCharge) {
    SetMoney(1000);
    InteractiveSurface* wall = AddSurface("Wall", BuildingPart::Wall, "putty_wall", 0.5f);
    auto& wallpaper = Equip<WallpaperHeldItemController>("wallpaper_blue");
    PastTheDelay();
    EXPECT_EQ(LastHint(), "ShowInteractionHint(Paste 150$)");
    SendPlayerEvent("StartUse");
    ASSERT_TRUE(In(wallpaper, wallpaper.Action()));
    Seconds(0.5f);
    EXPECT_TRUE(wall->ProcessRunning());
    EXPECT_EQ(Plays("wallpaper_interaction"), 1);
    FakeObject* sofa = AddObject("Sofa", -0.9f);
    Seconds(0.3f);
    EXPECT_FALSE(wall->ProcessRunning());
    EXPECT_EQ(Stops("wallpaper_interaction"), 1);
    EXPECT_EQ(&wall->AppliedItem(), &Item("putty_wall"));
    EXPECT_EQ(Money(), 1000);
    EXPECT_THAT(sofa->calls, IsEmpty());

    // Back onto the wall: covered from the start and paid, the sound stopped once more.
    Away(*sofa);
    Seconds(1.3f);
    EXPECT_EQ(&wall->AppliedItem(), &Item("wallpaper_blue"));
    EXPECT_EQ(Money(), 850);
    EXPECT_EQ(Plays("wallpaper_interaction"), 2);
    EXPECT_EQ(Stops("wallpaper_interaction"), 2);
    EXPECT_EQ(Plays("money"), 1);
}

TEST_F(FinishToolView, TheProductShowsOnTheToolAndTheWorkIsReadWhenTaken) {
    SetMoney(1000);
    auto& wallpaper = Equip<WallpaperHeldItemController>("wallpaper_blue");
    engine::MeshRenderer* roll =
        wallpaper.ToolView()->GetComponentInChildren<engine::MeshRenderer>(true);
    ASSERT_NE(roll, nullptr);
    ASSERT_NE(roll->SharedMaterial(), nullptr);
    EXPECT_EQ(roll->SharedMaterial()->name, "wallpaper_material");
    EXPECT_FALSE(wallpaper.ToolView()->AtWork());

    // A new job is seen when the item is equipped again.
    work.atWork = true;
    EXPECT_FALSE(wallpaper.ToolView()->AtWork());
    registry->Equip(Make("knife"));
    auto& again = Equip<WallpaperHeldItemController>("wallpaper_blue");
    EXPECT_TRUE(again.ToolView()->AtWork());
}

}  // namespace
}  // namespace game::held_test
