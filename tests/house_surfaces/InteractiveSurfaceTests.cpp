/*
 * Drives InteractiveSurface through its work cycle and checks what the player would see, what is
 * announced and what is saved. A process starts with BeginInteract, advances with UpdateInteract,
 * which returns the progress from 0 to 1, and takes effect only in CompleteInteract;
 * CancelInteract drops it. ApplyItem sets a finish directly, without a process. The later tests
 * put wall, floor and ceiling controllers on a surface and pass its finish through their save
 * models. Surfaces in one test share a world, a listener and the merge material used for paint
 * blends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "house/mess/WallHole.h"
#include "house/records/RecordFields.h"
#include "house/surfaces/InteractiveSurface.h"
#include "house/surfaces/PieceControllers.h"
#include "house/surfaces/SurfaceMaterials.h"
#include "house_surfaces/HouseFixtures.h"

namespace game::test {
namespace {

namespace IT = InteractionTool;

class SurfaceTest : public ::testing::Test {
protected:
    // A surface of width x height metres (grid step 0.1) with a renderer showing the scene's
    // material.
    InteractiveSurface* AddSurface(float width, float height,
                                   SurfaceState sceneState = SurfaceState::Brick,
                                   const std::string& sceneMaterial = "brick_material") {
        // Renderer, material, grid and scene state are all in place before Init, as they would be
        // for a surface loaded from a scene. Only then is the surface ready to be worked on.
        engine::SceneObject* object = world.runtime.CreateObject("Surface");
        object->AddComponent<engine::MeshFilter>();
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(LoadSurfaceMaterial(sceneMaterial));
        HouseWorld::AddGrid(*object, width, height, 0.1f);
        auto* surface = object->AddComponent<InteractiveSurface>();
        surface->CurrentSurfaceState = sceneState;
        surface->Init();
        return surface;
    }

    // The hole belongs to no surface yet; a test hands it over with SetHoles.
    WallHole* AddHole(const std::string& name = "Hole") {
        engine::SceneObject* object = world.runtime.CreateObject(name);
        object->AddComponent<engine::MeshRenderer>();
        auto* hole = object->AddComponent<WallHole>();
        hole->InitNew("WallHole1", "wall_1");
        return hole;
    }

    static std::string MaterialName(const InteractiveSurface& surface) {
        // Reads the shared material, the one the surface assigns. An empty name means that the
        // renderer has none.
        const auto material = surface.Renderer()->SharedMaterial();
        return material ? material->name : std::string();
    }

    // Runs a whole process with small steps; the number of seconds it took.
    static float RunToCompletion(InteractiveSurface& surface, float dt = 0.01f) {
        float elapsed = 0.0f;
        // UpdateInteract also returns 1 when no process runs, so a refused process ends the loop
        // at once. The limit of 100 seconds keeps a process that makes no progress from hanging
        // the test.
        while (surface.UpdateInteract(dt) < 1.0f && elapsed < 100.0f) {
            elapsed += dt;
        }
        // Reaching 1 changes nothing by itself; the finish is applied here.
        surface.CompleteInteract();
        // The step that reached the end was not counted in the loop. With tile, 349 unfinished
        // steps of 0.01 and this last one make 3.5 s, give or take rounding.
        return elapsed + dt;
    }

    LogCapture quiet{engine::LogSeverity::Error};
    HouseWorld world;
    // Declared after world, so it unsubscribes before the world is torn down.
    ChannelListener house;
};

// The tool and the state are separate because one tool can lead to several states: IT::Tile lays
// tile, laminate and carpet, and the item decides which.
struct FinishCase {
    const char* item;
    InteractionToolFlags tool;
    SurfaceState state;
};

struct PartCase {
    BuildingPart part;
    float width;
    float height;
};

// Every finish on a wall, a floor and a ceiling of growing size: paint lasts the area in
// seconds (clamped to [0.1, 5]), tile 3.5 s, the rest 1 s; the finish shows its own material and
// "SurfaceChanged" is raised once.
TEST_F(SurfaceTest, EveryFinishOnEveryPartTakesItsTimeShowsItsMaterialAndAnnouncesOnce) {
    const FinishCase finishes[] = {
        {"paint_white", IT::PaintRoller, SurfaceState::Paint},
        {"paint_blue", IT::PaintRoller, SurfaceState::Paint},
        {"paint_red", IT::PaintRoller, SurfaceState::Paint},
        {"putty", IT::PuttyKnife, SurfaceState::Putty},
        {"wallpaper", IT::Wallpaper, SurfaceState::Wallpaper},
        {"tile", IT::Tile, SurfaceState::Tile},
        {"laminate", IT::Tile, SurfaceState::Laminat},
        {"carpet", IT::Tile, SurfaceState::Carpet},
    };
    // Areas 0.02, 1.2, 3 and 12 m².
    const PartCase parts[] = {{BuildingPart::Wall, 0.2f, 0.1f},
                              {BuildingPart::Wall, 1.2f, 1.0f},
                              {BuildingPart::Floor, 3.0f, 1.0f},
                              {BuildingPart::Ceiling, 4.0f, 3.0f}};
    for (const PartCase& part : parts) {
        for (const FinishCase& finish : finishes) {
            SCOPED_TRACE(std::string(finish.item) + " on " +
                         std::to_string(static_cast<int>(part.part)) + ", " +
                         std::to_string(part.width * part.height) + " m²");
            // A fresh brick surface for each pair, so no earlier paint is there to blend from.
            InteractiveSurface* surface = AddSurface(part.width, part.height);
            surface->Part = part.part;
            const float area = surface->GridArea();
            ASSERT_NEAR(area, part.width * part.height, 1e-3f);
            // Taken from the measured area rather than from width times height, so that the exact
            // comparisons below hold. Painting the four parts takes 0.1, 1.2, 3 and 5 s: 0.02 is
            // raised to the lower limit and 12 is cut to the upper one.
            const float expected = finish.tool == IT::PaintRoller ? std::clamp(area, 0.1f, 5.0f)
                                   : finish.tool == IT::Tile      ? 3.5f
                                                                  : 1.0f;
            house.heard.clear();
            surface->BeginInteract(1.0f, finish.tool, &HouseWorld::Item(finish.item));
            // A step of zero shows that the process starts at 0 and does not jump ahead.
            EXPECT_FLOAT_EQ(surface->UpdateInteract(0.0f), 0.0f);
            EXPECT_NEAR(surface->UpdateInteract(expected / 2), 0.5f, 1e-4f);
            // Progress alone announces nothing; the message belongs to completion.
            EXPECT_EQ(house.Count("SurfaceChanged"), 0);
            // Two halves of a float add up to it exactly, so the end is reached without a
            // tolerance.
            EXPECT_FLOAT_EQ(surface->UpdateInteract(expected / 2), 1.0f);
            EXPECT_FLOAT_EQ(surface->UpdateInteract(1.0f), 1.0f);  // Clamped at the end.
            surface->CompleteInteract();
            EXPECT_FALSE(surface->ProcessRunning());
            EXPECT_EQ(surface->CurrentSurfaceState, finish.state);
            // Compares addresses: the surface must refer to the catalogue's item, not to a copy.
            EXPECT_EQ(&surface->AppliedItem(), &HouseWorld::Item(finish.item));
            EXPECT_EQ(MaterialName(*surface),
                      HouseWorld::Item(finish.item).SurfaceProperties().Material);
            // An ASSERT, because the next lines read the first entry of the list.
            ASSERT_EQ(house.Count("SurfaceChanged"), 1);
            EXPECT_EQ(house.heard[0].channel, GameEventChannel::HouseEvents);
            EXPECT_EQ(house.heard[0].DataAs<InteractiveSurface>(), surface);
        }
    }
}

TEST_F(SurfaceTest, TypesAndHintsFollowTheStateAndTheHoles) {
    InteractiveSurface* surface = AddSurface(1, 1);
    EXPECT_EQ(surface->InteractiveType(), 512);
    // On bare brick the roller does not offer painting; the hint asks for putty first.
    EXPECT_EQ(surface->GetHint(IT::PaintRoller), "ui-hint_to_putty");
    // The false keeps the change silent, while true raises "SurfaceChanged". Tests use false to
    // prepare a surface without filling the listener.
    surface->ApplyItem(HouseWorld::Item("putty"), false);
    EXPECT_EQ(surface->InteractiveType(), 6208);
    EXPECT_EQ(surface->GetHint(IT::PaintRoller), "ui-hint_to_paint");
    EXPECT_EQ(surface->GetHint(IT::Wallpaper), "ui-hint_to_stick_wallpaper");
    EXPECT_EQ(surface->GetHint(IT::Tile), "ui-hint_put_the_tiles");
    // With both tools given, the paint hint wins over the tile hint.
    EXPECT_EQ(surface->GetHint(IT::Tile | IT::PaintRoller), "ui-hint_to_paint");
    EXPECT_EQ(surface->GetHint(IT::Mop), "");
    // Without holes there is nothing left to putty, so this is true while HasHoles is false.
    EXPECT_TRUE(surface->AllHolesPuttied());
    EXPECT_FALSE(surface->HasHoles());
    WallHole* hole = AddHole();
    surface->SetHoles({hole});
    // The holes add 512 to the 6208 of a puttied surface, the same value that bare brick gives
    // alone.
    EXPECT_EQ(surface->InteractiveType(), 6720);
    EXPECT_FALSE(surface->AllHolesPuttied());
    // Putty changes the hole itself. The surface is not told, yet its answer changes, so it asks
    // the holes each time.
    hole->Putty(false);
    EXPECT_TRUE(surface->AllHolesPuttied());
    // Puttied holes are still counted until a finish covers the wall.
    EXPECT_TRUE(surface->HasHoles());
    EXPECT_EQ(surface->InteractiveType(), 6720);
}

TEST_F(SurfaceTest, TheNullTemplateAppliesBrick) {
    InteractiveSurface* surface = AddSurface(1, 1, SurfaceState::Paint, "scene_paint_material");
    // A null item is not stored as null: the surface takes the catalogue's brick_wall in its place
    // and announces it like any other finish.
    surface->ApplyItem(ItemBase::NullTemplate(), true);
    EXPECT_EQ(&surface->AppliedItem(), &HouseWorld::Item("brick_wall"));
    EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Brick);
    EXPECT_EQ(MaterialName(*surface), "brick_material");
    EXPECT_EQ(house.Count("SurfaceChanged"), 1);
}

TEST_F(SurfaceTest, AFinishOverHolesDestroysEachOnceAnnouncingIt) {
    InteractiveSurface* surface = AddSurface(2, 2);
    WallHole* open = AddHole("Open");
    WallHole* puttied = AddHole("Puttied");
    // One hole is puttied and one is left open, to show that a finish removes both kinds.
    puttied->Putty(false);
    surface->SetHoles({open, puttied});
    surface->BeginInteract(1.0f, IT::PuttyKnife, &HouseWorld::Item("putty"));
    RunToCompletion(*surface);
    EXPECT_EQ(house.Count("HoleDestroy"), 2);
    EXPECT_EQ(house.Count("SurfaceChanged"), 1);
    // The holes go first and the surface reports last, so whoever hears "SurfaceChanged" finds the
    // holes already gone.
    EXPECT_EQ(house.heard.back().name, "SurfaceChanged");
    EXPECT_FALSE(surface->HasHoles());
    EXPECT_TRUE(open->Object().IsDestroyed());
    EXPECT_TRUE(puttied->Object().IsDestroyed());
    // A second finish has no holes left to destroy, so the count stays at 2.
    surface->ApplyItem(HouseWorld::Item("paint_white"), true);
    EXPECT_EQ(house.Count("HoleDestroy"), 2);
}

TEST_F(SurfaceTest, RepaintingBlendsTheColourOnTheMergeMaterialOtherStatesDoNot) {
    InteractiveSurface* surface = AddSurface(2, 1);
    surface->BeginInteract(1.0f, IT::PaintRoller, &HouseWorld::Item("paint_white"));
    // The area is 2 square metres, so painting takes 2 s and this is halfway.
    surface->UpdateInteract(1.0f);
    EXPECT_EQ(MaterialName(*surface), "brick_material");  // No blend from brick.
    surface->CompleteInteract();

    surface->BeginInteract(1.0f, IT::PaintRoller, &HouseWorld::Item("paint_blue"));
    // One material shared through a static accessor, not one for each surface. The test holds a
    // reference to it and watches its values change in place.
    const std::shared_ptr<engine::Material>& merge = InteractiveSurface::MergeMaterial();
    EXPECT_EQ(surface->Renderer()->SharedMaterial(), merge);
    EXPECT_EQ(merge->name, "paint_merge_material");
    // Before the first step the blend shows the old paint unchanged.
    EXPECT_EQ(merge->GetMainColor(), engine::Color(1, 1, 1, 1));
    surface->UpdateInteract(0.5f);  // A quarter of the 2 s.
    // From white to blue, red falls from 1 to 0 and is at 0.75 after a quarter, while blue is 1 at
    // both ends and does not move.
    EXPECT_NEAR(merge->GetMainColor().r, 0.75f, 1e-5f);
    EXPECT_NEAR(merge->GetMainColor().b, 1.0f, 1e-5f);
    EXPECT_NEAR(merge->GetFloat("_Blend"), 0.25f, 1e-5f);
    // The old paint's texture is the base and the new one is blended over it by _Blend.
    EXPECT_EQ(merge->GetTexture("_MainTex")->name, "paint_white_material_texture");
    EXPECT_EQ(merge->GetTexture("_BlendTex")->name, "paint_blue_material_texture");
    // Completes the 2 s. The merge material now has the new colour, but it stays on the renderer
    // until CompleteInteract puts the paint's own material there.
    surface->UpdateInteract(1.5f);
    EXPECT_EQ(merge->GetMainColor(), engine::Color(0, 0, 1, 1));
    surface->CompleteInteract();
    EXPECT_EQ(MaterialName(*surface), "paint_blue_material");
}

TEST_F(SurfaceTest, CancellingLeavesTheOldFinishAndRaisesNothing) {
    const FinishCase cases[] = {{"tile", IT::Tile, SurfaceState::Tile},
                                {"wallpaper", IT::Wallpaper, SurfaceState::Wallpaper},
                                {"paint_blue", IT::PaintRoller, SurfaceState::Paint}};
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.item);
        InteractiveSurface* surface = AddSurface(1, 1);
        // Applied silently, so the listener is still empty when the cases are done. White paint
        // also makes the paint_blue case a real blend that has to be undone.
        surface->ApplyItem(HouseWorld::Item("paint_white"), false);
        surface->BeginInteract(1.0f, c.tool, &HouseWorld::Item(c.item));
        // Shorter than any of the three processes, which take 3.5, 1 and 1 s, so each is cancelled
        // midway.
        surface->UpdateInteract(0.3f);
        surface->CancelInteract();
        EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Paint);
        EXPECT_EQ(&surface->AppliedItem(), &HouseWorld::Item("paint_white"));
        EXPECT_EQ(MaterialName(*surface), "paint_white_material");
        EXPECT_FLOAT_EQ(surface->UpdateInteract(0.1f), 1.0f);  // Nothing runs.
        // Completing after a cancel must not bring the dropped finish back.
        surface->CompleteInteract();
        EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Paint);
    }
    EXPECT_TRUE(house.heard.empty());
}

// A new process replacing a running paint blend cancels it: the renderer is back on the old
// paint, not left on the merge material.
TEST_F(SurfaceTest, ANewProcessCancelsARunningBlendFirst) {
    InteractiveSurface* surface = AddSurface(1, 1);
    surface->ApplyItem(HouseWorld::Item("paint_white"), false);
    surface->BeginInteract(1.0f, IT::PaintRoller, &HouseWorld::Item("paint_blue"));
    surface->UpdateInteract(0.5f);
    ASSERT_EQ(surface->Renderer()->SharedMaterial(), InteractiveSurface::MergeMaterial());
    // Wallpaper does not blend, so it would not touch the renderer itself. If the old process were
    // simply overwritten, the merge material would stay visible.
    surface->BeginInteract(1.0f, IT::Wallpaper, &HouseWorld::Item("wallpaper"));
    EXPECT_EQ(MaterialName(*surface), "paint_white_material");
    // Cancelling the second process must also lead back to the paint, not to the state in the
    // middle of the first blend.
    surface->CancelInteract();
    EXPECT_EQ(MaterialName(*surface), "paint_white_material");
    EXPECT_TRUE(house.heard.empty());
}

// A surface painted in the scene, with no item applied, blends from its own material and shows
// it again when the blend is cancelled.
TEST_F(SurfaceTest, ABlendOnAScenePaintedSurfaceStartsFromItsOwnMaterial) {
    InteractiveSurface* surface = AddSurface(1, 1, SurfaceState::Paint, "scene_paint_material");
    // The premise of the test: with no item to ask, the starting colour and texture can only come
    // from the renderer's material.
    ASSERT_TRUE(surface->AppliedItem().IsNull());
    surface->BeginInteract(1.0f, IT::PaintRoller, &HouseWorld::Item("paint_red"));
    const std::shared_ptr<engine::Material>& merge = InteractiveSurface::MergeMaterial();
    // Green, as in the file HouseWorld wrote for scene_paint_material.
    EXPECT_EQ(merge->GetMainColor(), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(merge->GetTexture("_MainTex")->name, "scene_paint_material_texture");
    // Half of the one second for 1 square metre, so green and red meet at 0.5.
    surface->UpdateInteract(0.5f);
    EXPECT_NEAR(merge->GetMainColor().r, 0.5f, 1e-5f);
    EXPECT_NEAR(merge->GetMainColor().g, 0.5f, 1e-5f);
    surface->CancelInteract();
    EXPECT_EQ(MaterialName(*surface), "scene_paint_material");
    EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Paint);
}

// Paint and putty on a surface without area are refused instead of timed by it; the other
// tools keep their fixed times.
TEST_F(SurfaceTest, PaintAndPuttyOnASurfaceWithoutAreaAreRefused) {
    engine::SceneObject* object = world.runtime.CreateObject("Flat");
    object->AddComponent<engine::MeshRenderer>();
    HouseWorld::AddGrid(*object, 0.05f, 0.05f, 0.1f);  // No whole cell.
    auto* surface = object->AddComponent<InteractiveSurface>();
    surface->Init();
    // Exactly zero, since the area is a cell count of 0 times the step squared.
    ASSERT_EQ(surface->GridArea(), 0.0f);
    for (const auto& [tool, item] :
         {std::pair{IT::PaintRoller, "paint_white"}, std::pair{IT::PuttyKnife, "putty"}}) {
        // The refusal shows only in what follows: no process runs, progress reads 1 as for an idle
        // surface, and completing changes nothing.
        surface->BeginInteract(1.0f, tool, &HouseWorld::Item(item));
        EXPECT_FALSE(surface->ProcessRunning());
        EXPECT_FLOAT_EQ(surface->UpdateInteract(0.1f), 1.0f);
        surface->CompleteInteract();
        EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Brick);
    }
    // Tiling has a fixed time that does not depend on the area, so the same surface accepts it.
    surface->BeginInteract(1.0f, IT::Tile, &HouseWorld::Item("tile"));
    // The tolerance covers two steps of RunToCompletion.
    EXPECT_NEAR(RunToCompletion(*surface), 3.5f, 0.02f);
    EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Tile);
    // One message, from the tile. The two refused processes raised none.
    EXPECT_EQ(house.Count("SurfaceChanged"), 1);
}

TEST_F(SurfaceTest, AnUnfinishedSurfaceKeepsItsSceneFinish) {
    InteractiveSurface* surface = AddSurface(1, 1, SurfaceState::Paint, "scene_paint_material");
    EXPECT_TRUE(surface->AppliedItem().IsNull());
    EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Paint);
    EXPECT_EQ(MaterialName(*surface), "scene_paint_material");
}

// Saving and loading each piece keeps its finish; a piece never finished keeps the scene's
// finish rather than becoming brick.
TEST_F(SurfaceTest, PiecesKeepTheirFinishThroughSaveAndReload) {
    struct PieceCase {
        const char* finish;  // nullptr: never finished.
        SurfaceState expected;
        const char* material;
    };
    // The last row is a piece that was painted in the scene and got no item, which must not be
    // confused with brick.
    const PieceCase cases[] = {{"paint_blue", SurfaceState::Paint, "paint_blue_material"},
                               {"tile", SurfaceState::Tile, "tile_material"},
                               {nullptr, SurfaceState::Paint, "scene_paint_material"}};
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.finish != nullptr ? c.finish : "unfinished");
        engine::Json stored;
        {
            InteractiveSurface* surface =
                AddSurface(1, 1, SurfaceState::Paint, "scene_paint_material");
            auto* wall = surface->Object().AddComponent<WallController>();
            wall->UniqueId = "wall_7";
            wall->Init();
            if (c.finish != nullptr) {
                // The tile tool is used for paint_blue as well. The item decides the resulting
                // state and the tool only the time.
                surface->BeginInteract(1.0f, IT::Tile, &HouseWorld::Item(c.finish));
                RunToCompletion(*surface);
            }
            stored = wall->BuildSaveModel().Write();
        }
        EXPECT_EQ(stored["wall_unique_id"], "wall_7");
        // Even a piece without a finish writes its surface, so loading has to tell an unfinished
        // surface from a finished one by its content.
        ASSERT_TRUE(stored.contains("surface"));
        // Starts from the scene's paint again, so the first two rows must replace it on loading
        // and the last must leave it alone.
        InteractiveSurface* restored =
            AddSurface(1, 1, SurfaceState::Paint, "scene_paint_material");
        auto* wall = restored->Object().AddComponent<WallController>();
        wall->UniqueId = "wall_7";
        wall->Load(WallSaveModel(stored));
        EXPECT_EQ(restored->CurrentSurfaceState, c.expected);
        EXPECT_EQ(MaterialName(*restored), c.material);
        // Saving what was just loaded gives the same record, so repeated saves do not drift.
        EXPECT_EQ(wall->BuildSaveModel().Write(), stored);
    }
}

// A stored item the catalogue does not know is written back as it was read.
TEST_F(SurfaceTest, AnUnknownStoredItemIsKeptWhileTheSurfaceIsUnfinished) {
    // ParseRecordText returns something that may be empty. It is dereferenced directly because the
    // literal is valid JSON.
    const engine::Json stored = *ParseRecordText(
        R"({"floor_unique_id": "floor_1", "surface": {"current_item": "marble_from_a_mod"}})");
    InteractiveSurface* surface = AddSurface(1, 1);
    auto* floor = surface->Object().AddComponent<FloorController>();
    floor->Load(FloorSaveModel(stored));
    // Load sets the layer too, not only Init, which ControllersSetUpTheirSurface checks.
    EXPECT_EQ(floor->Object().Layer(), 9);
    // The unknown name changes nothing on screen; it is only remembered for the next save.
    EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Brick);
    EXPECT_EQ(floor->BuildSaveModel().Write()["surface"]["current_item"], "marble_from_a_mod");
    // A real finish replaces the remembered name. Otherwise the old entry would hide what the
    // player has laid.
    surface->ApplyItem(HouseWorld::Item("carpet"), true);
    EXPECT_EQ(floor->BuildSaveModel().Write()["surface"]["current_item"], "carpet");
}

// A damaged piece record without its surface loads nothing and is written back without one.
TEST_F(SurfaceTest, APieceRecordWithoutItsSurfaceKeepsTheSceneFinish) {
    const engine::Json stored = *ParseRecordText(R"({"ceiling_unique_id": "ceiling_2"})");
    InteractiveSurface* surface = AddSurface(1, 1, SurfaceState::Paint, "scene_paint_material");
    auto* ceiling = surface->Object().AddComponent<CeilingController>();
    ceiling->Load(CeilingSaveModel(stored));
    EXPECT_EQ(surface->CurrentSurfaceState, SurfaceState::Paint);
    // The missing surface stays missing. A piece that was set up and not loaded does write one, so
    // the controller has to remember how its record looked.
    EXPECT_EQ(ceiling->BuildSaveModel().Write(), stored);
}

TEST_F(SurfaceTest, ControllersSetUpTheirSurface) {
    engine::SceneObject* object = world.runtime.CreateObject("Floor");
    auto* floor = object->AddComponent<FloorController>();
    // No surface was added to this object, so Reset has to provide one and mark it as a floor.
    floor->Reset();
    // An ASSERT, because the next line goes through the pointer.
    ASSERT_NE(floor->Surface(), nullptr);
    EXPECT_EQ(floor->Surface()->Part, BuildingPart::Floor);
    floor->Init();
    EXPECT_EQ(object->Layer(), 9);
    auto* ceiling = world.runtime.CreateObject("Ceiling")->AddComponent<CeilingController>();
    ceiling->Reset();
    EXPECT_EQ(ceiling->Surface()->Part, BuildingPart::Ceiling);
}

}  // namespace
}  // namespace game::test
