/*
 * Plays the real game modules from boot to quit and checks the results through the save files, the
 * scene and the live objects. A run is booted by the fixture, stepped to GameplayState and settled
 * before records are read, since saves land in the background. Destroying it quits the game, and a
 * second boot on the same folder then continues from what was written. The last test replaces real
 * records with slow ones to catch a quit in the middle of an autosave pass.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/flow/LevelManager.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core_flow/GameFlowFixture.h"
#include "engine/Storage.h"
#include "house/mess/GarbageItem.h"
#include "player/PlayerEntity.h"
#include "player/held/EmptyHandsHeldItemController.h"
#include "player/held/PlayerEquipmentViewController.h"
#include "player/view/PlayerView.h"
#include "screens/GameComposition.h"

namespace game::testing {
namespace {

// Needs a booted run with the real entity manager. The cast is to a reference, so another
// implementation throws std::bad_cast instead of giving null.
PlayerController& Player() {
    return dynamic_cast<EntityManager&>(*GameRoot::Instance()->EntityManager()).Player();
}

// Usable only while a level is running, as the gameplay manager's player is dereferenced.
PlayerView& View() {
    return dynamic_cast<PlayerView&>(*LevelManager::Instance()->GameplayManager()->Player());
}

// Reads through the running game's storage, so writes must have settled first. The fallback text
// makes a missing or undecipherable record fail a comparison with a readable message.
std::string Record(const std::string& key,
                   const std::string& password = GameSecrets::Current().componentPassword) {
    return SecureFileStorage::Instance().LoadSync(key, password).value_or("<unreadable>");
}

engine::Json PlayerRecord() {
    return engine::Json::parse(Record("common_component_player"));
}

// A set makes the comparison independent of the order in which the directory lists its entries.
std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The levels carry their grids from the build: neither a new game (which checks every surface
// while it spreads the mess) nor the next run bakes one by raycasts.
TEST_F(GameFlowTest, NewGameAndContinueUseTheLevelsStoredGrids) {
    // Both passes share one folder. The run of the first is destroyed at the end of its pass,
    // which saves the game that the second continues.
    for (const char* run : {"new game", "continue"}) {
        // Without this, an error from the first run would be reported again for the second.
        m_log.Clear();
        auto game = Boot(DefaultGameModules());
        ASSERT_TRUE(game->booted) << run;
        ASSERT_TRUE(game->StepUntil<GameplayState>(5 * 60)) << run;
        game->Settle();
        EXPECT_FALSE(m_log.ContainsError("Not prebaked grid found")) << run;
        EXPECT_FALSE(m_log.ContainsError("Stored grid of")) << run;
    }
}

TEST_F(GameFlowTest, NewGameAutosavesAndTheNextRunContinuesFromTheRecords) {
    const GameSecrets& secrets = GameSecrets::Current();
    {
        auto run = Boot(DefaultGameModules());
        ASSERT_TRUE(run->booted);
        ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60)) << "the level starts within 5 s";
        EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 300);
        ASSERT_NE(GameRoot::Instance()->ControlsPanel(), nullptr);
        EXPECT_TRUE(run->Runtime().Prefs().HasKey("TutorialWindowShow"));
        // Waits for background writes using frames of zero length, so the 29 seconds counted below
        // are not shortened.
        run->Settle();
        // The autosave at level start wrote the start state.
        EXPECT_EQ(Record(secrets.walletEarnedKey, secrets.walletEarnedPassword), "300");

        // Earned money goes from 300 to 450, with the difference of 150 as the second argument.
        MoneyWallet::Instance().SetEarned(450, 150);
        View().GetTransform().SetPosition(engine::Vector3(1.5f, 0.1f, 2.0f));
        // Stops just short of the next autosave. The further 1.5 seconds below bring the total to
        // 30.5 and take the game past it.
        run->Seconds(29.0f);
        run->Settle();
        EXPECT_EQ(Record(secrets.walletEarnedKey, secrets.walletEarnedPassword), "300")
            << "nothing is written between autosaves";
        run->Seconds(1.5f);
        run->Settle();
        EXPECT_EQ(Record(secrets.walletEarnedKey, secrets.walletEarnedPassword), "450");
        // Index 0 is x, which was set to 1.5 above; this shows that the same autosave also wrote
        // the player's record.
        EXPECT_FLOAT_EQ(PlayerRecord()["LocalPosition"][0].get<float>(), 1.5f);

        // The player travels before the quit: the level's records still belong to the location
        // the level started at; the player's record names the location whose scene was
        // requested last.
        const GameLocationData* cottage =
            GameRoot::Instance()->GameLocationManager().FindLocation("house_small_cottage");
        ASSERT_NE(cottage, nullptr);
        Player().SetLocationAndLocalPose(cottage, engine::Vector3(1.5f, 0.1f, -3.0f),
                                         engine::Vector3(0, 90, 0));
        // No frame is stepped after this request, so the run quits while the level it started is
        // still the loaded one.
        GameRoot::Instance()->GameLocationManager().SwitchLocation(*cottage);
    }

    // Listed after the run has quit, so files added by the final save are included.
    const std::set<std::string> files = FileNames(RecordFolder());
    // The level's lawn and yard are scene records; its sun's time of day is a common one.
    const std::set<std::string> expected{"common_component_player.kgs",
                                         "common_component_time_controller.kgs",
                                         "default_player_house_ceiling_items_manager.kgs",
                                         "default_player_house_furniture_items_manager.kgs",
                                         "default_player_house_grass_manager.kgs",
                                         "default_player_house_house_manager.kgs",
                                         "default_player_house_interior_placer_items_manager.kgs",
                                         "default_player_house_outside_space_manager.kgs",
                                         "default_player_house_surface_placing_items_manager.kgs",
                                         "default_player_house_wall_furniture_items_manager.kgs",
                                         secrets.walletEarnedKey + ".kgs",
                                         secrets.walletPurchasedKey + ".kgs"};
    // Compares whole sets: an unexpected extra file fails just as a missing one does.
    EXPECT_EQ(files, expected);
    for (const std::string& name : files) {
        std::ifstream file(RecordFolder() / name, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), {});
        // Plain JSON would show its braces and field names here, while Base64 has no brace in its
        // alphabet.
        EXPECT_EQ(content.find("position"), std::string::npos) << name << " is enciphered";
        EXPECT_EQ(content.find('{'), std::string::npos) << name << " is enciphered";
    }

    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 450) << "a new game would give 300";
    ASSERT_NE(GameRoot::Instance()->CurrentLocation(), nullptr);
    EXPECT_EQ(GameRoot::Instance()->CurrentLocation()->Name(), "house_small_cottage");
    // The scene follows from the location in the player's record, although the level records still
    // belong to the first house.
    EXPECT_EQ(run->Runtime().Scenes().ActiveScene().Name(), "House2Scene");
    EXPECT_FLOAT_EQ(View().GetTransform().Position().z, -3.0f);
}

// The player as the game builds it holds every hand-tool kind's view under its camera; with the
// empty hands it picks up garbage in front of it in the real level.
TEST_F(GameFlowTest, TheRealPlayersHandsPickUpGarbageInTheLevel) {
    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    PlayerEquipmentViewController* hands = View().PlayerEquipmentViewController();
    ASSERT_NE(hands, nullptr);
    for (const char* key :
         {"empty_item_controller", "mop_item_controller", "vacuum_cleaner_item_controller",
          "paint_roller_item_controller", "pda_item_controller", "sale_terminal_item_controller",
          "putty_knife_item_controller", "wallpaper_item_controller", "tile_item_controller",
          "grass_trimmer_item_controller", "rake_item_controller"}) {
        ASSERT_NE(hands->Find(key), nullptr) << key;
        EXPECT_TRUE(hands->Find(key)->HasView()) << key;
    }
    // Gives null when another tool is active, which would make the rest of the test meaningless.
    auto* empty = dynamic_cast<EmptyHandsHeldItemController*>(hands->ActiveController());
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->ToolView(), nullptr);

    // A heap a metre in front of the eyes.
    const engine::Transform& camera = *View().GetTransform().Find("PlayerCamera");
    engine::SceneObject* heap = run->Runtime().CreateObject("Heap");
    // The centre lies 1.2 ahead and the box is 0.5 deep, so its near side is about 1.2 - 0.25 =
    // 0.95 from the camera.
    heap->GetTransform().SetPosition(camera.Position() + camera.Forward() * 1.2f);
    heap->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.5f, 0.5f, 0.5f));
    heap->AddComponent<GarbageItem>()->InitNew("GarbageHeapPrefab", "default_player_house");
    // The raw pointer can't tell that its object has been destroyed. The handle turns false then,
    // which is how the pick-up is detected below.
    engine::Handle<engine::SceneObject> garbage(heap);
    // Gives the tool view some frames to find the heap as its target before use begins.
    run->Seconds(0.6f);
    EXPECT_NE(empty->ToolView()->Target(), nullptr);
    // Sends the event to the player channel directly, with no input device involved. Use stays on
    // until StopUse, so the three seconds that follow act as a held button.
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::PlayerEvents,
        GameEventMessage(GameEventChannel::PlayerEvents, "StartUse", {}));
    run->Seconds(3.0f);
    EXPECT_FALSE(garbage);
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::PlayerEvents,
        GameEventMessage(GameEventChannel::PlayerEvents, "StopUse", {}));
}

// A record whose Serialize takes a whole frame's capture budget: an autosave pass over a few of
// them runs over several frames.
class SlowRecord : public engine::Trackable, public ISaveableComponent {
public:
    SlowRecord(std::string key, std::string initial)
        : text(std::move(initial)), m_key(std::move(key)) {}
    std::string SaveKey() const override { return m_key; }
    std::string Serialize() override {
        // sleep_for waits at least the given time, so a single capture uses up the frame's budget
        // and the pass must go on in a later frame.
        std::this_thread::sleep_for(SaveLoadManager::kPassFrameBudget);
        return text;
    }
    bool IsDirty() const override { return m_dirty; }
    void SetDirty(bool dirty) override { m_dirty = dirty; }

    // Changing the text does not mark the record dirty; whoever changes it must call SetDirty as
    // well.
    std::string text;

private:
    std::string m_key;
    // Starts dirty, so the first pass after registration has to capture it.
    bool m_dirty = true;
};

// Quitting while an autosave pass is part way: the final save writes the records it had not
// reached, and the newer text of one changed after its capture.
TEST_F(GameFlowTest, AQuitDuringAnAutosavePassWritesEveryRecord) {
    // Declared before the run and so destroyed after it. The saver holds plain pointers, and an
    // early return from a failed ASSERT would leave them registered while the run quits.
    std::vector<std::unique_ptr<SlowRecord>> records;
    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    // Finishes the writes of the level start, so that the pass begun below is the one under test.
    run->Settle();
    SaveLoadManager& saves = *SaveLoadManager::Instance();
    for (int i = 0; i < 5; ++i) {
        records.push_back(std::make_unique<SlowRecord>("slow_" + std::to_string(i),
                                                       "{\"slow\":" + std::to_string(i) + "}"));
        // The pointer stays valid when the vector grows, because the records themselves are held
        // by unique_ptr.
        saves.GetCommonComponentSaver().Register(records.back().get());
    }
    // Used here to start a new pass without waiting for the autosave interval.
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::SaveGame, GameEventMessage(GameEventChannel::SaveGame, "EnableAutoSave"));
    run->Step();
    // These three checks prove that the pass really is half done: it is running, the first record
    // has been captured and the last has not. Otherwise the test could pass without a quit in
    // mid-pass.
    ASSERT_TRUE(saves.IsSavePassRunning());
    ASSERT_FALSE(records[0]->IsDirty());
    ASSERT_TRUE(records.back()->IsDirty());
    // Changes a record whose old text the pass has already taken. The final save must write it
    // again and not rely on that earlier capture.
    records[0]->text = "{\"slow\":\"changed\"}";
    records[0]->SetDirty(true);

    // Called directly and not left to the run's destructor, so that the storage and the saver can
    // still be queried afterwards.
    EXPECT_TRUE(QuitGame(run->Runtime()));
    EXPECT_FALSE(saves.IsSavePassRunning());
    EXPECT_EQ(Record("common_component_slow_0"), "{\"slow\":\"changed\"}");
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(Record("common_component_slow_" + std::to_string(i)), records[i]->text) << i;
        EXPECT_FALSE(records[i]->IsDirty()) << i;
    }
    // Takes the pointers out of the saver while both sides are still alive.
    for (const auto& record : records) {
        saves.GetCommonComponentSaver().Unregister(record.get());
    }
}

}  // namespace
}  // namespace game::testing
