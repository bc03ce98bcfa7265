/*
 * Builds the scene in which the views of hand tools are tested: item data, aimed objects that
 * record their calls, and a fixture that joins them to a running registry. The fixture first
 * redirects the data folder, then loads the items, registers components and paths, and at last
 * starts the registry with the game's kinds. A test then equips an item by name, places a surface,
 * hole or object in front of the camera, and runs frames. Results are read back from the recorded
 * calls, the UI events, the logs and the wallet. Setup order matters throughout, as later steps
 * look up by name what earlier ones registered.
 */
#pragma once

#include <gmock/gmock.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "engine/Resources.h"
#include "house/mess/WallHole.h"
#include "house/surfaces/InteractiveSurface.h"
#include "house_surfaces/HouseFixtures.h"
#include "player/handtools/HandToolKinds.h"
#include "player/handtools/ToolViewSources.h"
#include "player_held/HeldItemsFixture.h"
#include "ui/UiViewFixture.h"

namespace game::held_test {

// The finishing products, the loaded tools and the finishes they apply.
inline const char* const kViewItems = R"({
  "tools": {
    "roller": {"names": ["roller"], "item_controller_type": "paint_roller_item_controller",
               "prefabs_properties": {"in_hand_prefab": "roller_in_hand"},
               "handy_tool_properties": {"interaction_coefficient": 3.7}},
    "knife": {"names": ["knife"], "item_controller_type": "putty_knife_item_controller",
              "prefabs_properties": {"in_hand_prefab": "knife_in_hand"},
              "handy_tool_properties": {"interaction_coefficient": 2}},
    "trimmer": {"names": ["trimmer"], "item_controller_type": "grass_trimmer_item_controller",
                "prefabs_properties": {"in_hand_prefab": "trimmer_in_hand"}},
    "rake": {"names": ["rake"], "item_controller_type": "rake_item_controller",
             "prefabs_properties": {"in_hand_prefab": "rake_in_hand"}}
  },
  "products": {
    "wallpaper_blue": {"names": ["wallpaper_blue"], "shop_price": 150,
      "item_controller_type": "wallpaper_item_controller",
      "prefabs_properties": {"in_hand_prefab": "wallpaper_in_hand"},
      "handy_tool_properties": {"interaction_coefficient": 1},
      "surface_properties": {"material": "wallpaper_material", "surface_type": "Wallpaper",
                             "building_part": ["Wall", "Ceiling"]}},
    "tile_floor": {"names": ["tile_floor"], "shop_price": 150,
      "item_controller_type": "tile_item_controller",
      "prefabs_properties": {"in_hand_prefab": "tile_in_hand"},
      "handy_tool_properties": {"interaction_coefficient": 1},
      "surface_properties": {"material": "tile_material", "surface_type": "Tile",
                             "building_part": ["Floor"]}}
  },
  "surfaces": {
    "brick_wall": {"names": ["brick_wall"], "surface_properties": {"surface_type": "Brick"}},
    "putty_wall": {"names": ["putty_wall"], "surface_properties": {
      "material": "putty_material", "surface_type": "Putty", "building_part": ["Wall", "Ceiling"]}},
    "putty_hole": {"names": ["putty_hole"], "surface_properties": {"surface_type": "Putty"}},
    "paint_blue": {"names": ["paint_blue"], "surface_properties": {
      "color": [0, 0, 1, 1], "surface_type": "Paint", "building_part": ["Wall", "Ceiling"]}},
    "paint_red": {"names": ["paint_red"], "surface_properties": {
      "color": [1, 0, 0, 1], "surface_type": "Paint", "building_part": ["Wall"]}},
    "paint_floor": {"names": ["paint_floor"], "surface_properties": {
      "color": [0, 1, 0, 1], "surface_type": "Paint", "building_part": ["Floor"]}}
  }
})";

// Points the player's private folder (the wallet's records) at a folder of the test's own; the
// first base of the fixture, so that nothing reads the user's folder before.
class PrivateDataFolder {
public:
    PrivateDataFolder() {
        // The process id keeps test programs running at the same time apart, and the counter does
        // so for fixtures within one process. The second fixture of process 4242 gets
        // "tool_views_4242_1".
        static std::atomic<int> counter{0};
        m_folder = std::filesystem::temp_directory_path() /
                   ("tool_views_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        // The value is copied into a string before setenv runs, because the pointer getenv returns
        // may become invalid once the environment changes.
        if (const char* previous = std::getenv("XDG_DATA_HOME")) {
            m_previous = previous;
            m_hadPrevious = true;
        }
        ::setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
    }
    // As the first base is destroyed last, the redirection still holds while the fixture's members
    // and HeldItemsTest are torn down. A variable that was not set before is removed again instead
    // of being left empty.
    ~PrivateDataFolder() {
        if (m_hadPrevious) {
            ::setenv("XDG_DATA_HOME", m_previous.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        // The overload with an error code reports a failed removal instead of throwing a
        // filesystem error, which would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
    std::string m_previous;
    // Tells a variable that was unset from one that was set to an empty string; m_previous is
    // empty in both cases.
    bool m_hadPrevious = false;
};

// An aimed object taking the given tools, with an interaction of `duration` seconds at
// coefficient 1.
class FakeObject : public engine::Component, public IInteractiveObject {
public:
    InteractionToolFlags InteractiveType() const override { return type; }
    std::string GetHint(InteractionToolFlags) const override { return hint; }
    // Resets the work done, so a second begin starts from zero even after a cancel. The tool is
    // logged as the number of its flag, which lets a test compare the whole call list as text.
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase*) override {
        calls.push_back("begin " + std::to_string(tool));
        rate = coefficient;
        done = 0.0f;
    }
    // Returns the finished share, which may pass 1 since nothing clamps it. With duration 1 and a
    // coefficient of 2, half a second gives 0.5 * 2 / 1 = 1. The duration must not be zero.
    float UpdateInteract(float dt) override {
        done += dt * rate;
        return done / duration;
    }
    // Records the call and nothing else: type and done stay as they are, so the object can be
    // begun again straight away.
    void CompleteInteract() override { calls.push_back("complete"); }
    void CancelInteract() override { calls.push_back("cancel"); }

    // Public so that a test can change which tools the object accepts, even in the middle of an
    // interaction.
    InteractionToolFlags type = InteractionTool::Hands;
    std::string hint = "ui-hint_move_item";
    float duration = 1.0f;
    float rate = 1.0f;
    float done = 0.0f;
    // The calls in the order they came, for example "begin" with the flag's number, then
    // "complete". Updates are left out, as their number depends on the frames run.
    std::vector<std::string> calls;
};

// A placed paint bucket: three takes of its paint, each one second at coefficient 1.
class FakePaintBucket : public FakeObject, public IPaintBucket {
public:
    // The values are assigned in the body because they are members of FakeObject, which a derived
    // class can't name in its initializer list.
    FakePaintBucket() {
        type = InteractionTool::PaintBucketObject;
        hint = "ui-hint_collect_the_paint";
    }
    // The colour is read from the item on every call, so changing paint changes it at once. With
    // paint_blue it is (0, 0, 1, 1).
    engine::Color PaintColor() const override { return paint->SurfaceProperties().Color; }
    int CurrentRetries() const override { return retries; }
    const ItemBase& MainItem() const override { return *paint; }
    // The base call keeps "complete" in the record. The takes then go 3, 2, 1, 0 and stay at 0
    // however often the work is completed.
    void CompleteInteract() override {
        FakeObject::CompleteInteract();
        retries = std::max(0, retries - 1);
    }

    // Not owned: the item must outlive the bucket. It starts at the null template, so MainItem and
    // PaintColor have an item to read before a test sets one.
    const ItemBase* paint = &ItemBase::NullTemplate();
    int retries = 3;
};

// The player's work: on a job or not, and the items its quest supplies.
class TestWork : public engine::Trackable, public IHeldItemWork {
public:
    bool HasCurrentWork() const override { return atWork; }
    // Compares names exactly and doesn't look at atWork, so a test that needs both conditions sets
    // both. With an empty list no item counts as supplied.
    bool IsItemSuppliedByJob(const ItemBase& item) const override {
        return std::find(supplied.begin(), supplied.end(), item.Name()) != supplied.end();
    }
    bool atWork = false;
    std::vector<std::string> supplied;
};

// Gives the mesh renderer before it on its object a plain white material of its own, as the
// resources' renderers have.
class TestMaterial : public engine::Component {
public:
    // The renderer has to be on the object already, so a blueprint lists MeshRenderer before
    // TestMaterial; without one nothing happens. A new material is made on each call, so
    // recolouring one object doesn't recolour another.
    void ReadFields(const engine::Json&) override {
        if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
            renderer->SetSharedMaterial(std::make_shared<engine::Material>("Standard"));
        }
    }
};

class RecordingDialogs : public engine::Trackable, public IDialogOpener {
public:
    void ShowDialog(std::string_view viewName, const ViewParameters&) override {
        // The name is stored as a string of its own, since a string_view may point at text that is
        // gone after the call.
        names.emplace_back(viewName);
    }
    std::vector<std::string> names;
};

// The registry with every game kind and the in-hand resources of the test's tools, a wallet, a
// sound manager without sounds (a play logs "Sound not found: " and the name, a stop "Sound
// <name> is not active!") and the work service. The camera looks along +z from (0, 1.6, -3).
class ToolViewsTest : private PrivateDataFolder, public HeldItemsTest {
protected:
    // Runs once for the whole suite, while the registrations in the constructor below run again
    // for every test.
    static void SetUpTestSuite() { RegisterHeldItemComponents(); }

    ToolViewsTest() : HeldItemsTest(kViewItems) {
        // These types must be known before any blueprint is built: the roller's names both
        // MeshRenderer and TestMaterial.
        engine::RegisterRenderingComponents();
        engine::ComponentRegistry::Register<TestMaterial>("TestMaterial");
        engine::Localization::Shared().AddTable(
            "English", engine::Json{{"ui-hint_put_the_tiles", "Lay tiles"},
                                    {"ui-hint_to_stick_wallpaper", "Paste"}});
        engine::Localization::Shared().SetLanguage("English");
        // The paths come before Start, so the in_hand_prefab names of the items can be resolved by
        // the time the registry is set up.
        InitPaths();
        runtime.Services().Register<IHeldItemWork>(work);
        // The wallet gets a pointer to a member of this fixture, which the destructor has to take
        // back.
        MoneyWallet::SetDialogOpener(&dialogs);
        runtime.CreateObject("Sounds")->AddComponent<SoundSources>();
        runtime.CreateObject("SoundScripts")->AddComponent<SoundManager>()->Init({});
        std::vector<std::string> keys;
        // The keys are gathered from the same list that is passed to Start, so a kind added to the
        // game takes part here without a change.
        for (const HeldItemKind& kind : PlayerEquipmentViewController::GameKinds()) {
            keys.push_back(kind.key);
        }
        Start(PlayerEquipmentViewController::GameKinds(), keys);
        // Drops what the start itself reported, so that a test's counts and event lists begin with
        // its own actions.
        ui->events.clear();
        logs.Clear();
    }
    // The body runs before the members are destroyed, so the wallet loses its pointer while
    // dialogs still exists.
    ~ToolViewsTest() override { MoneyWallet::SetDialogOpener(nullptr); }

    void InitPaths() {
        engine::Json paths = engine::Json::object();
        // Registers a blueprint in two places that have to agree. For "rake_in_hand" the path
        // table gets "test/rake_in_hand", and the text is stored as
        // "resources/test/rake_in_hand.json".
        const auto blueprint = [&](const std::string& name, const std::string& node) {
            paths["prefabs"][name] = "test/" + name;
            runtime.GetResources().AddText("resources/test/" + name + ".json", node);
        };
        // A field that refers to a part holds the name of a child, here "Roller", so the two
        // strings must be changed together. The same holds for the blueprints below.
        blueprint("roller_in_hand", R"({"name": "roller_in_hand", "components": [
            {"type": "PaintRollerToolController", "fields": {"RollerMeshRenderer": "Roller"}}],
            "children": [{"name": "Roller",
                          "components": [{"type": "MeshRenderer"}, {"type": "TestMaterial"}]}]})");
        blueprint("knife_in_hand", R"({"name": "knife_in_hand", "components": [
            {"type": "PuttyKnifeToolController", "fields": {"KnifePuttyMeshRenderer": "Lump"}}],
            "children": [{"name": "Lump", "components": [{"type": "MeshRenderer"}]}]})");
        blueprint("wallpaper_in_hand", R"({"name": "wallpaper_in_hand", "components": [
            {"type": "WallpaperToolController"}],
            "children": [{"name": "Roll", "components": [{"type": "MeshRenderer"}]}]})");
        blueprint("tile_in_hand", R"({"name": "tile_in_hand", "components": [
            {"type": "TileToolController", "fields": {"TilePuttyTransform": "Adhesive"}}],
            "children": [{"name": "Adhesive"}]})");
        blueprint("trimmer_in_hand", R"({"name": "trimmer_in_hand", "components": [
            {"type": "GrassTrimmerToolController",
             "fields": {"_grassParticles": "Particles", "_bladeTransform": "Head"}}],
            "children": [{"name": "Particles", "components": [{"type": "TestParticles"}]},
                         {"name": "Head"}]})");
        blueprint("rake_in_hand", R"({"name": "rake_in_hand", "components": [
            {"type": "RakeToolController"}]})");
        // Unlike the blueprints, the material texts are stored without the "resources/" prefix;
        // the path table still leaves out the ".json" ending.
        for (const char* material : {"putty_material", "wallpaper_material", "tile_material"}) {
            paths["materials"][material] = std::string("materials/") + material;
            runtime.GetResources().AddText(std::string("materials/") + material + ".json",
                                           R"({"color": [1, 1, 1, 1]})");
        }
        // dump() turns the table into text at this point, so a path added to it afterwards would
        // not reach the archive.
        ReferencesManager references(test::MakeArchive({{"Paths.json", paths.dump()}}),
                                     GameSecrets().archivePassword);
        AssetManager::Init(references);
    }

    template <class Kind>
    Kind& Equip(const char* item) {
        // The item's item_controller_type decides which controller becomes active, and the cast
        // checks that it is the kind the test expects. A mismatch is reported with the item's
        // name.
        registry->Equip(Make(item));
        auto* kind = dynamic_cast<Kind*>(registry->ActiveController());
        EXPECT_NE(kind, nullptr) << item;
        return *kind;
    }
    template <class Kind>
    static bool In(const Kind& kind, const HeldItemState& state) {
        // States are compared by address, so a different state object of the same class doesn't
        // count as the same state.
        return &kind.StateMachine().CurrentState() == &state;
    }
    // At 60 frames a second, 31 frames are about 0.52 s, one frame more than half a second.
    void PastTheDelay() { Frames(31); }
    // Adding 0.5 before the cut rounds to the nearest frame: 0.33 s is 19.8 frames and becomes 20,
    // where plain truncation would give 19. This holds for times that are not negative.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    static const ItemBase& Item(const std::string& name) {
        return ItemTemplatesProvider::Instance().GetItem(name);
    }

    // A 1 m box whose face is 2 m in front of the camera (at z = -1).
    engine::SceneObject* Box(const std::string& name, float z = -0.5f) {
        // The given z is the centre, so the near face lies half a metre closer to the camera. A z
        // of 0.5 puts the face at 0, which is 3 m away.
        return testing::AddBox(runtime, name, engine::Vector3(0, 1.6f, z),
                               engine::Vector3(1, 1, 1));
    }
    // A surface of 1 m x 1 m (1 s of paint) with the finish applied; the null template leaves
    // it brick.
    InteractiveSurface* AddSurface(const std::string& name, BuildingPart part,
                                   const std::string& applied = "", float z = -0.5f) {
        engine::SceneObject* object = Box(name, z);
        test::HouseWorld::AddGrid(*object, 1.0f, 1.0f, 0.1f);
        auto* surface = object->AddComponent<InteractiveSurface>();
        // Part is set before Init, and the finish is applied after it, so the surface already
        // knows its building part and its grid in both steps.
        surface->Part = part;
        surface->Init();
        surface->ApplyItem(applied.empty() ? ItemBase::NullTemplate() : Item(applied), false);
        return surface;
    }
    // A hole of the surface, in front of it on the line of sight.
    WallHole* AddHole(InteractiveSurface& surface, const std::string& name = "Hole") {
        // The box is 0.1 m deep around z = -1.05, so it reaches from -1.1 to the face of a default
        // surface at -1. The line of sight meets it first, at 1.9 m. A surface placed at another z
        // would not touch it.
        engine::SceneObject* object = testing::AddBox(
            runtime, name, engine::Vector3(0, 1.6f, -1.05f), engine::Vector3(0.2f, 0.2f, 0.1f));
        auto* hole = object->AddComponent<WallHole>();
        hole->InitNew("WallHole1", "wall_1");
        // SetHoles takes the whole list, so the present holes are copied and the new one appended;
        // passing the new one alone would leave out the earlier ones.
        std::vector<WallHole*> holes = surface.Holes();
        holes.push_back(hole);
        surface.SetHoles(holes);
        return hole;
    }
    template <class T = FakeObject>
    T* AddObject(const std::string& name, float z = -0.5f) {
        return Box(name, z)->AddComponent<T>();
    }
    // Moves an object out of the line of sight.
    static void Away(engine::Component& component) {
        // The object stays alive, which tests losing the aim separately from losing the object. A
        // 1 m box at x = 10 begins at x = 9.5, far from the camera's line at x = 0.
        component.GetTransform().SetPosition(engine::Vector3(10, 1.6f, 0));
    }

    // With no sounds loaded, the log is the trace a play or a stop leaves. Both counts run from
    // the last logs.Clear().
    int Plays(const std::string& sound) const { return logs.Errors("Sound not found: " + sound); }
    int Stops(const std::string& sound) const {
        return logs.Warnings("Sound " + sound + " is not active! Cant stop it.");
    }
    std::string LastHint() const {
        // Searches from the newest event back and skips other kinds, so a mode change after a hint
        // doesn't hide it. The result is empty when no hint was shown or hidden since the events
        // were cleared.
        for (auto it = ui->events.rbegin(); it != ui->events.rend(); ++it) {
            if (it->starts_with("ShowInteractionHint") || it->starts_with("HideInteractionHint")) {
                return *it;
            }
        }
        return "";
    }
    static int Money() { return MoneyWallet::Instance().GetTotal(); }
    static void SetMoney(int money) { MoneyWallet::Instance().SetEarned(money, 0); }

    TestWork work;
    RecordingDialogs dialogs;
    test::ChannelListener house;
};

}  // namespace game::held_test
