/*
 * Checks the order in which the game flow drives the loader, the panels, the level managers and
 * the save events. The fakes write their calls as text into one shared list, and the tests compare
 * that list with the expected sequence. FlowWithFakes plugs the fake display and entity manager
 * into the default modules, and on request replaces the factories of the level managers. The usual
 * path is boot, intro, StartGame, scene load and gameplay. The tests at the end use the real
 * modules for a wrong archive password and for money saved at quit.
 */
#include <algorithm>

#include "core/events/GameEvents.h"
#include "core/flow/LevelManager.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core_flow/GameFlowFixture.h"
#include "engine/Resources.h"
#include "engine/Storage.h"
#include "house/LevelItemsManagers.h"
#include "screens/GameComposition.h"
#include "world/LevelEnvironment.h"

namespace game::testing {
namespace {

using Events = std::vector<std::string>;

// The loader and panels as the flow drives them.
class FakeDisplay : public engine::Component, public IGameDisplay {
public:
    Events* events = nullptr;
    // Kept apart from the event list, because a value arrives per intro frame and would swamp the
    // order comparisons.
    std::vector<float> progress;
    void UpdateView(float) override {}
    void ShowLoader(bool buttons) override { Log(buttons ? "ShowLoader:buttons" : "ShowLoader"); }
    void HideLoader() override { Log("HideLoader"); }
    void SetLoaderProgress(float value) override { progress.push_back(value); }
    // Defined below FakePanel, since the body needs that class to be complete.
    engine::Component* OpenPanel(std::string_view name) override;
    void Log(const std::string& event) const {
        // The pointer is assigned only after AddComponent has returned, so a call during creation
        // would find it null.
        if (events != nullptr) {
            events->push_back(event);
        }
    }
};

class FakePanel : public engine::Component, public IPlayerControlsPanel {
public:
    // Filled in by FakeDisplay::OpenPanel from the display's own pointer. Close uses it unchecked.
    Events* events = nullptr;
    void Close() override { events->push_back("ClosePanel"); }
};

engine::Component* FakeDisplay::OpenPanel(std::string_view name) {
    Log("OpenPanel:" + std::string(name));
    // The panel sits on a new scene object named after it, so the runtime owns it and the display
    // keeps no pointer.
    auto* panel = GetRuntime().CreateObject(std::string(name))->AddComponent<FakePanel>();
    panel->events = events;
    return panel;
}

class FakeLocationState : public ICurrentLocationManager {
public:
    Events& events;
    // Decides whether the level start loads a quest; LevelOrder changes it before the level
    // begins.
    LocationType type = LocationType::RealtyHouse;
    explicit FakeLocationState(Events& log) : events(log) {}
    LocationType CurrentLocationType() const override { return type; }
    void LoadLocationState() override {}
    void ClearPendingSceneSave() override { events.push_back("ClearPendingSceneSave"); }
    void LoadQuest() override { events.push_back("LoadQuest"); }
    void BindLoadedLocation() override { events.push_back("BindLoadedLocation"); }
};

// A player entity whose start loads the scene named by `scene`.
class FakeEntities : public IEntityManager, public IPlayerEntity {
public:
    Events& events;
    // When empty, StartGame loads nothing and the flow stays in the state that called it.
    std::string scene;
    FakeLocationState locationState;
    // Optional hook that runs inside StartGame before the scene is requested, which lets a test
    // look at the world at that exact moment.
    std::function<void()> onStart;
    explicit FakeEntities(Events& log, std::string sceneName)
        : events(log), scene(std::move(sceneName)), locationState(log) {}

    // One object plays both the entity manager and the player, so StartGame below is the player's
    // start.
    IPlayerEntity& PlayerController() override { return *this; }
    void StartGame() override {
        events.push_back("StartGame");
        if (onStart) {
            onStart();
        }
        if (!scene.empty()) {
            GameRoot::Instance()->LoadScene(scene);
        }
    }
    // Stays the same house whatever scene is loaded. It needs a live GameRoot.
    const GameLocationData* CurrentLocation() const override {
        return GameRoot::Instance()->GameLocationManager().FindLocation("default_player_house");
    }
    ICurrentLocationManager& LocationState() override { return locationState; }
    void ManualUpdate(float) override {}
};

// A level manager that logs each step under its name.
class RecordingManager : public engine::Component,
                         public ILevelItemsManager,
                         public IEnvironmentManager {
public:
    // Shared by the recording managers, which the component registry creates. The fixture sets it
    // in its constructor and clears it in its destructor; a manager that logs outside that span
    // would dereference null.
    static inline Events* events = nullptr;
    // Assigned by the factory once the component exists, so it is set before the level flow calls
    // any step.
    std::string name;
    void Init() override { Log("Init"); }
    void Load() override { Log("Load"); }
    void Teardown() override { Log("Teardown"); }
    void Initialize() override { Log("Initialize"); }
    void PostLoad() override { Log("PostLoad"); }
    void Tick(float) override {}
    void Shutdown() override { Log("Shutdown"); }
    void UpdateGrass(int) override {}

private:
    // Joins step and manager, for example "Init:House".
    void Log(const std::string& step) const { events->push_back(step + ":" + name); }
};

class EventRecorder : public engine::Trackable, public IGameEventListener {
public:
    Events* events = nullptr;
    void OnGameEvent(const GameEventMessage& message) override {
        // A message without a name is still recorded, as "?", so it can't slip past an order
        // comparison.
        events->push_back(message.MessageName.value_or("?"));
    }
};

class FlowWithFakes : public GameFlowTest {
protected:
    FlowWithFakes() { RecordingManager::events = &events; }
    // The component registry is global, so the recording factories would outlive this test.
    // Registering the house and world components again puts the real ones back.
    ~FlowWithFakes() override {
        RecordingManager::events = nullptr;
        RegisterHouseComponents();
        RegisterWorldComponents();
    }

    // Starts from the default modules and replaces two factories. The lambdas run later, during
    // Boot, so the scene name is captured by value, while the fixture is captured by pointer and
    // must outlive the run.
    GameModules Modules(const std::string& scene = "") {
        GameModules modules = DefaultGameModules();
        modules.createDisplay = [this](engine::SceneObject& object) -> IGameDisplay* {
            display = object.AddComponent<FakeDisplay>();
            display->events = &events;
            return display;
        };
        modules.createEntityManager = [this, scene](GameRoot&) -> std::unique_ptr<IEntityManager> {
            auto fake = std::make_unique<FakeEntities>(events, scene);
            // The pointer is noted before ownership passes to the game. It is valid only as long
            // as that run lives.
            entities = fake.get();
            return fake;
        };
        return modules;
    }
    // Level managers that log instead of doing their work.
    static void RecordLevelManagers() {
        for (std::string_view name :
             {GameplayManager::kFurnitureItemsManager, GameplayManager::kWallFurnitureItemsManager,
              GameplayManager::kCeilingItemsManager, GameplayManager::kInteriorPlacerItemsManager,
              GameplayManager::kSurfacePlacingItemsManager, GameplayManager::kHouseManager,
              GameplayManager::kEnvironmentManager}) {
            engine::ComponentRegistry::Add(
                std::string(name), [name](engine::SceneObject& object) -> engine::Component* {
                    auto* manager = object.AddComponent<RecordingManager>();
                    // Cuts off the seven letters of "Manager", so "HouseManager" is logged as
                    // "House". A registered name must be at least that long.
                    manager->name = std::string(name.substr(0, name.size() - 7));
                    return manager;
                });
        }
    }
    // One recorder listens to the channels and writes into the list the fakes use, so messages and
    // calls appear in their true relative order.
    void ListenTo(std::initializer_list<GameEventChannel> channels) {
        recorder.events = &events;
        for (GameEventChannel channel : channels) {
            GameEventsManager::Instance().Subscribe(channel, &recorder);
        }
    }

    // The single time line of a test. It is not cleared between runs, so tests that care about one
    // phase clear it themselves.
    Events events;
    // Null until Boot has called the factory, and dangling once that run is destroyed. The same
    // holds for the entities pointer.
    FakeDisplay* display = nullptr;
    FakeEntities* entities = nullptr;
    EventRecorder recorder;
};

TEST_F(FlowWithFakes, ASecondGameManagerIsRefusedAndDestroysItsOwnObject) {
    auto run = Boot(Modules());
    GameManager* first = GameManager::Instance();
    ASSERT_NE(first, nullptr);
    engine::SceneObject* second = run->Runtime().CreateObject("SecondRoot");
    second->AddComponent<GameManager>();
    // Compares the whole log, so any further message would fail too.
    EXPECT_EQ(m_log.Messages(), Events{GameManager::kSecondInstance});
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_EQ(GameManager::Instance(), first);
    // Destruction is marked at once, but the object leaves the scene only during the next step.
    run->Step();
    EXPECT_EQ(run->Runtime().FindObject("SecondRoot"), nullptr);
    // The refused manager must not have built a second game logic.
    EXPECT_EQ(run->Runtime().FindObjectsOfType<MainGameLogic>().size(), 1u);
}

TEST_F(FlowWithFakes, TheBuildEndsInTheIntroWithTheLoaderShownBeforeTheFirstFrame) {
    auto run = Boot(Modules());
    ASSERT_TRUE(GameManager::Instance()->Started());
    EXPECT_TRUE(GameRun::In<IntroState>());
    EXPECT_EQ(events, Events{"ShowLoader:buttons"});
    EXPECT_TRUE(display->progress.empty());
    run->Step(0.5f);
    // The half second of this frame does not count yet: progress is reported from the time before
    // the frame.
    EXPECT_EQ(display->progress, std::vector<float>{0.0f}) << "the first frame ticks the intro";
}

struct IntroCase {
    const char* name;
    float dt;
    int framesInIntro;  // Frames after which ContinueGameState is current.
    // The time before the last frame divided by three seconds. Six steps of 0.5 end on 2.5 / 3 =
    // 5/6, twelve of 0.25 on 2.75 / 3 = 11/12, and one long step on 0 / 3 = 0.
    float lastProgress;
};

class IntroTiming : public FlowWithFakes, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(IntroTiming, ContinuesInTheFrameThatReachesThreeSeconds) {
    const IntroCase& c = GetParam();
    auto run = Boot(Modules());
    // Checks the state after each frame but the last, so continuing too early fails here with the
    // frame number. The step after the loop is the one that must switch.
    for (int frame = 1; frame < c.framesInIntro; ++frame) {
        run->Step(c.dt);
        ASSERT_TRUE(GameRun::In<IntroState>()) << "frame " << frame;
    }
    run->Step(c.dt);
    EXPECT_TRUE(GameRun::In<ContinueGameState>());
    EXPECT_EQ(events.back(), "StartGame");
    // The frame that leaves the intro still reports progress, which makes exactly one value per
    // frame.
    ASSERT_EQ(display->progress.size(), static_cast<std::size_t>(c.framesInIntro));
    EXPECT_FLOAT_EQ(display->progress.back(), c.lastProgress);
    EXPECT_LT(display->progress.back(), 1.0f);
}

// Steps of 0.5 and 0.25 are exact in binary, so their sums reach 3.0 without rounding and the
// frame count is certain.
INSTANTIATE_TEST_SUITE_P(Steps, IntroTiming,
                         ::testing::Values(IntroCase{"HalfSecondSteps", 0.5f, 6, 5.0f / 6.0f},
                                           IntroCase{"QuarterSecondSteps", 0.25f, 12,
                                                     11.0f / 12.0f},
                                           IntroCase{"OneLongStep", 5.0f, 1, 0.0f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FlowWithFakes, AChosenLoaderButtonFreezesTheIntroUntilTheDialogAnswers) {
    auto run = Boot(Modules());
    run->Step(1.0f);
    EXPECT_TRUE(GameRun::Logic().TryChooseIntroAction());
    EXPECT_FALSE(GameRun::Logic().TryChooseIntroAction()) << "only once";
    // Longer than the whole intro, so an intro that had not been frozen would have continued by
    // now.
    run->Step(5.0f);
    EXPECT_TRUE(GameRun::In<IntroState>());
    // The one value comes from the first step; a frozen intro reports no progress.
    EXPECT_EQ(display->progress.size(), 1u);
    GameRun::Logic().ContinueGame();
    EXPECT_TRUE(GameRun::In<ContinueGameState>());
    GameRun::Logic().StartNewGame();
    EXPECT_TRUE(GameRun::In<ContinueGameState>()) << "ignored outside the intro";
}

TEST_F(FlowWithFakes, NewGameDeletesEveryRecordAndTheTutorialFlagBeforeThePlayerLoads) {
    const std::string password = GameSecrets::Current().componentPassword;
    // Mixes common records with records of two different locations, so deleting just one kind or
    // one house would be noticed.
    const std::vector<std::string> keys = {
        "common_component_player", "common_component_time_controller", "work_flat_house_manager",
        "default_player_house_grass_manager"};
    auto run = Boot(Modules());
    for (const std::string& key : keys) {
        // The content is irrelevant, as the test only asks whether the files still exist.
        ASSERT_TRUE(SecureFileStorage::Instance().SaveSync(key, "{}", password));
    }
    run->Runtime().Prefs().SetInt("TutorialWindowShow", 1);
    std::vector<bool> presentAtStart;
    // Looks at the files at the moment the player would start loading. A check after StartNewGame
    // would not show whether the deletion came before or after that.
    entities->onStart = [&] {
        for (const std::string& key : keys) {
            presentAtStart.push_back(
                std::filesystem::exists(SecureFileStorage::Instance().GetFilePath(key)));
        }
        presentAtStart.push_back(run->Runtime().Prefs().HasKey("TutorialWindowShow"));
    };
    ASSERT_TRUE(GameRun::Logic().TryChooseIntroAction());
    GameRun::Logic().StartNewGame();
    EXPECT_TRUE(GameRun::In<NewGameState>());
    // Four records and the flag make five values, each of them false. If the hook never ran, the
    // list would be empty and the comparison would fail as well.
    EXPECT_EQ(presentAtStart, std::vector<bool>(keys.size() + 1, false));
}

struct LevelCase {
    const char* name;
    LocationType type;
    // Whether LoadQuest is expected between ClearPendingSceneSave and the first Load.
    bool questLoaded;
};

class LevelOrder : public FlowWithFakes, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelOrder, StartsAndEndsTheLevelInTheFixedOrders) {
    auto run = Boot(Modules("BaseHouseScene"));
    // Has to happen before the scene loads, because the factories are used when the scene's
    // components are created.
    RecordLevelManagers();
    entities->locationState.type = GetParam().type;
    ListenTo({GameEventChannel::LevelStateEvents, GameEventChannel::SaveGame});
    ASSERT_TRUE(run->StepUntil<SceneLoadingState>());
    // Discards what the intro and the loader logged, so that the expected list can begin with the
    // first Init.
    events.clear();
    ASSERT_TRUE(run->StepUntil<GameplayState>());
    // Each manager is initialised before any of them loads, and the two orders differ: furniture
    // comes first in Init but only fourth in Load.
    Events expected{"Init:FurnitureItems",      "Init:WallFurnitureItems",  "Init:CeilingItems",
                    "Init:InteriorPlacerItems", "Init:SurfacePlacingItems", "Init:House",
                    "Initialize:Environment",   "ClearPendingSceneSave"};
    if (GetParam().questLoaded) {
        expected.push_back("LoadQuest");
    }
    // Autosave is enabled after the managers have loaded and the location is bound, and the loader
    // hides after that.
    for (const char* step :
         {"Load:InteriorPlacerItems", "Load:House", "Load:CeilingItems", "Load:FurnitureItems",
          "Load:WallFurnitureItems", "Load:SurfacePlacingItems", "PostLoad:Environment",
          "BindLoadedLocation", "OpenPanel:PlayerControlsPanel", "OnLoadFinished", "EnableAutoSave",
          "HideLoader", "OpenPanel:TutorialPanelView"}) {
        expected.push_back(step);
    }
    EXPECT_EQ(events, expected);
    LevelManager& level = *LevelManager::Instance();
    EXPECT_TRUE(level.IsRunning());
    ASSERT_NE(level.GameplayManager()->Player(), nullptr);

    events.clear();
    GameRun::Logic().EnterIdleState();
    // Autosave stops and the synchronous save comes before the first Teardown, while the managers
    // still hold the state of the level.
    EXPECT_EQ(events,
              (Events{"ClosePanel", "DisableAutoSave", "SaveGameSync", "Teardown:FurnitureItems",
                      "Teardown:WallFurnitureItems", "Teardown:CeilingItems",
                      "Teardown:InteriorPlacerItems", "Teardown:SurfacePlacingItems",
                      "Teardown:House", "Shutdown:Environment"}));
    EXPECT_FALSE(level.IsRunning());
    // The manager lets go of the player at once; the object itself is gone after the next step.
    EXPECT_EQ(level.GameplayManager()->Player(), nullptr);
    run->Step();
    EXPECT_EQ(run->Runtime().FindObject("Player"), nullptr);
    events.clear();
    level.UnloadLevel();
    EXPECT_TRUE(events.empty()) << "a second unload does nothing";
}

INSTANTIATE_TEST_SUITE_P(Locations, LevelOrder,
                         ::testing::Values(LevelCase{"RealtyHouse", LocationType::RealtyHouse,
                                                     false},
                                           LevelCase{"WorkSite", LocationType::Work, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FlowWithFakes, TheTutorialOpensOnlyOnTheFirstGameplay) {
    auto run = Boot(Modules("BaseHouseScene"));
    ASSERT_TRUE(run->StepUntil<GameplayState>());
    // Requests the same scene again during play. The single ClosePanel counted below proves that
    // the old level ended, so the second wait did not just return on the level that was already
    // running.
    GameRun::Logic().LoadScene("BaseHouseScene");
    ASSERT_TRUE(run->StepUntil<GameplayState>());
    EXPECT_EQ(std::count(events.begin(), events.end(), "OpenPanel:TutorialPanelView"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ClosePanel"), 1)
        << "loading a scene during play ends the level first";
}

TEST_F(FlowWithFakes, AnUnlistedSceneReturnsToTheLoaderChoiceInsteadOfHanging) {
    auto run = Boot(Modules("NoSuchScene"));
    ASSERT_TRUE(run->StepUntil<SceneLoadFailedState>());
    EXPECT_TRUE(m_log.Contains("Scene is not in list - NoSuchScene"));
    EXPECT_EQ(events.back(), "ShowLoader:buttons");
    // More than the three seconds of the intro, to show that this state has no timer that moves on
    // by itself.
    run->Seconds(5.0f);
    EXPECT_TRUE(GameRun::In<SceneLoadFailedState>()) << "waits for the player's choice";
    ASSERT_TRUE(GameRun::Logic().TryChooseIntroAction());
    // StartGame reads this field when called, so the new choice requests a scene that can be
    // loaded.
    entities->scene = "BaseHouseScene";
    GameRun::Logic().StartNewGame();
    EXPECT_TRUE(run->StepUntil<GameplayState>());
}

TEST_F(FlowWithFakes, ASceneFileThatIsNotJsonReachesTheFailedState) {
    // Covers JSON that is cut off, text that is no JSON at all, and a valid array where the scene
    // needs an object. The same messages are expected for each.
    for (const char* text : {"{\"objects\": [", "not json at all", "[1, 2]"}) {
        auto run = Boot(Modules("BaseHouseScene"));
        // Supplies the text under the scene's path while the intro is still to come, so it is in
        // place before the scene is read.
        run->Runtime().GetResources().AddText("scenes/BaseHouseScene.json", text);
        // The list is shared by the three passes, so the count and the last event below must start
        // afresh.
        events.clear();
        ASSERT_TRUE(run->StepUntil<SceneLoadFailedState>()) << text;
        EXPECT_TRUE(m_log.Contains("Scene file is not valid JSON: scenes/BaseHouseScene.json"));
        EXPECT_TRUE(m_log.Contains("Scene load failed - BaseHouseScene"));
        run->Seconds(1.0f);
        EXPECT_TRUE(GameRun::In<SceneLoadFailedState>()) << "no level starts on an empty scene";
        // Level managers would count as loaded with this message, so its absence shows that no
        // level was started.
        EXPECT_EQ(std::count(events.begin(), events.end(), "OnLoadFinished"), 0) << text;
        EXPECT_EQ(events.back(), "ShowLoader:buttons");
    }
}

TEST_F(GameFlowTest, GameDataUnderAWrongPasswordStopsStartUpWithItsReason) {
    const std::string password = GameSecrets::Current().archivePassword;
    // The secrets are shared by the whole process, so the right password is kept above and must be
    // put back.
    GameSecrets::Current().archivePassword = "not the password";
    {
        auto run = Boot(DefaultGameModules());
        // Start-up has read the archive by the time Boot returns. Restoring the password before
        // the first check means a failure can't pass the wrong one on to other tests.
        GameSecrets::Current().archivePassword = password;
        // A position of 0 means the problem starts with this text; what follows it is left open.
        EXPECT_EQ(StartupProblem().find("The game data can't be used: Game data archive cannot be "
                                        "read"),
                  0u)
            << StartupProblem();
        EXPECT_EQ(MainGameLogic::Instance(), nullptr) << "no flow waits behind the loader";
        // Frames must still run without a game logic behind them.
        run->Seconds(1.0f);
    }
    // The reason belongs to the run and is gone once that run has ended, so a later boot does not
    // inherit it.
    EXPECT_EQ(StartupProblem(), "");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Money earned after the last autosave is written by the level end's flush, whose writes are
// queued: the quit must land them before the store goes away.
TEST_F(GameFlowTest, QuitWritesTheMoneyOfTheLevelEndFlush) {
    {
        auto run = Boot(DefaultGameModules());
        ASSERT_TRUE(run->booted);
        ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
        run->Settle();
        // Below the wallet's own save threshold: only the level end writes it.
        MoneyWallet::Instance().SetEarned(400, 100);
        // A single frame, far less than an autosave interval, so the change is still unsaved when
        // the block ends and the run quits.
        run->Step();
    }
    // Reads the same folder again. A total of 300 here would mean that the writes queued at the
    // level end never reached the disk.
    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 400) << "the money of the last frames was lost";
}

}  // namespace
}  // namespace game::testing
