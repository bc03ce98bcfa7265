#include "core/save/SaveLoadManager.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SaveRuntimeFixture.h"
#include "engine/Runtime.h"

namespace game {
namespace {

// A record owner: its text, its dirty flag, and how often it was serialised.
template <class Interface>
class FakeRecord : public engine::Trackable, public Interface {
public:
    FakeRecord(std::string key, std::string text, bool dirty = true)
        : m_key(std::move(key)), m_text(std::move(text)), m_dirty(dirty) {}

    std::string SaveKey() const override { return m_key; }
    std::string Serialize() override {
        ++serialized;
        if (delay.count() > 0) {
            std::this_thread::sleep_for(delay);
        }
        if (order != nullptr) {
            order->push_back(m_key);
        }
        if (onSerialize) {
            onSerialize();
        }
        return m_text;
    }
    bool IsDirty() const override { return m_dirty; }
    void SetDirty(bool dirty) override { m_dirty = dirty; }

    void Change(std::string text) {
        m_text = std::move(text);
        m_dirty = true;
    }

    int serialized = 0;
    std::chrono::microseconds delay{0};         // How long Serialize takes at least.
    std::vector<std::string>* order = nullptr;  // Hears the key of each capture.
    std::function<void()> onSerialize;

private:
    std::string m_key;
    std::string m_text;
    bool m_dirty;
};

using CommonRecord = FakeRecord<ISaveableComponent>;
using SceneRecord = FakeRecord<ISaveableSceneComponent>;

class FakeLocations : public engine::Trackable, public ISaveLocations {
public:
    std::optional<std::string> CurrentLocationName() const override { return current; }
    std::vector<std::string> LocationKeys() const override { return keys; }

    std::optional<std::string> current = "Town";
    std::vector<std::string> keys{"Town", "Farm"};
};

class SaveLoadManagerTest : public testing::SaveRuntimeTest {
protected:
    SaveLoadManagerTest() {
        m_manager = m_runtime->CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
        m_manager->Init();
        Scene().SetLocations(&m_locations);
        Common().Register(&m_player);
        Scene().Register(&m_house);
    }

    CommonComponentSaver& Common() { return m_manager->GetCommonComponentSaver(); }
    SceneComponentSaver& Scene() { return m_manager->GetSceneComponentSaver(); }
    static void Send(const char* name) {
        GameEventsManager::Instance().Dispatch(GameEventChannel::SaveGame,
                                               GameEventMessage(GameEventChannel::SaveGame, name));
    }

    SaveLoadManager* m_manager = nullptr;
    FakeLocations m_locations;
    CommonRecord m_player{"player", "{\"p\":1}"};
    SceneRecord m_house{"house_manager", "{\"h\":1}"};
};

TEST_F(SaveLoadManagerTest, SaveGameSyncWritesDirtyRecordsOnce) {
    CommonRecord clean{"realty_controller", "{}", false};
    Common().Register(&clean);
    EXPECT_EQ(SaveLoadManager::Instance(), m_manager);

    Send("SaveGameSync");
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");
    EXPECT_EQ(Record("Town_house_manager"), "{\"h\":1}");
    EXPECT_FALSE(m_player.IsDirty());
    EXPECT_FALSE(Exists("common_component_realty_controller"));
    EXPECT_EQ(Common().Load(clean), "");

    Send("SaveGameSync");
    EXPECT_EQ(m_player.serialized, 1);
    EXPECT_EQ(clean.serialized, 0);
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::SaveGame, "SaveGameSync"));
    EXPECT_EQ(m_player.serialized, 1);  // Other channels are not for the save system.
}

TEST_F(SaveLoadManagerTest, AutosaveRunsEveryThirtySecondsOfScaledTime) {
    Send("EnableAutoSave");
    EXPECT_TRUE(m_manager->IsAutoSaveRunning());
    Settle();
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");

    m_player.Change("{\"p\":2}");
    m_runtime->SetTimeScale(2.0f);
    m_runtime->Step(14.0f);  // 28 seconds of game time.
    Settle();
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");
    m_runtime->Step(1.5f);  // 31.
    Settle();
    EXPECT_EQ(Record("common_component_player"), "{\"p\":2}");
    EXPECT_EQ(m_player.serialized, 2);

    // A second enable saves again at once.
    m_player.Change("{\"p\":3}");
    Send("EnableAutoSave");
    Settle();
    EXPECT_EQ(Record("common_component_player"), "{\"p\":3}");
}

TEST_F(SaveLoadManagerTest, DisableAutoSaveStopsAndCancelsQueuedWrites) {
    Send("EnableAutoSave");  // Writes {"p":1} on a worker.
    m_player.Change("{\"p\":2}");
    m_manager->SaveAllAsync();  // Queued behind it.
    EXPECT_EQ(Store().QueuedCount("common_component_player"), 1u);

    Send("DisableAutoSave");
    EXPECT_FALSE(m_manager->IsAutoSaveRunning());
    EXPECT_EQ(Store().QueuedCount("common_component_player"), 0u);
    // The dropped text never reached the file, so the record is still to be saved...
    EXPECT_TRUE(m_player.IsDirty());
    Settle();
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");
    // ...and the level end's synchronous save writes it.
    Send("SaveGameSync");
    EXPECT_EQ(Record("common_component_player"), "{\"p\":2}");

    const int serialized = m_player.serialized;
    m_player.Change("{\"p\":3}");
    m_runtime->Step(100.0f);
    Settle();
    EXPECT_EQ(m_player.serialized, serialized);
}

TEST_F(SaveLoadManagerTest, FailedSyncWriteStopsThePassAndKeepsRecordsDirty) {
    CommonRecord work{"work_controller", "{\"w\":1}"};
    CommonRecord quest{"quest_manager", "{\"q\":1}"};
    Common().Register(&work);
    Common().Register(&quest);
    engine::WriteFaults::afterOpen = [](const std::filesystem::path& temp) {
        return temp.filename().string().find("work_controller") == std::string::npos;
    };
    EXPECT_FALSE(Common().SaveAll(true));
    EXPECT_FALSE(m_player.IsDirty());
    EXPECT_TRUE(work.IsDirty());
    EXPECT_TRUE(quest.IsDirty());
    EXPECT_EQ(quest.serialized, 0);
    EXPECT_TRUE(m_log.Contains("Can't write to file!"));

    engine::WriteFaults::afterOpen = nullptr;
    EXPECT_TRUE(Common().SaveAll(true));
    EXPECT_EQ(Record("common_component_work_controller"), "{\"w\":1}");
    EXPECT_EQ(Record("common_component_quest_manager"), "{\"q\":1}");
}

TEST_F(SaveLoadManagerTest, FailedQueuedWriteKeepsTheOldFileAndRetries) {
    Send("SaveGameSync");
    m_player.Change("{\"p\":2}");
    engine::WriteFaults::afterOpen = [](const std::filesystem::path&) { return false; };
    m_manager->SaveAllAsync();
    EXPECT_FALSE(m_player.IsDirty());
    Settle();
    EXPECT_TRUE(m_player.IsDirty());
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");

    engine::WriteFaults::afterOpen = nullptr;
    m_manager->SaveAllAsync();
    Settle();
    EXPECT_EQ(Record("common_component_player"), "{\"p\":2}");
}

// A pass over more records than one frame takes: its outcomes come back over several frames.
class LargePassTest : public SaveLoadManagerTest {
protected:
    static constexpr std::size_t kRecords = SecureFileStorage::kMaxRoutedPerFrame * 2 + 7;

    LargePassTest() {
        for (std::size_t i = 0; i < kRecords; ++i) {
            m_records.push_back(std::make_unique<CommonRecord>(KeyOf(i), TextOf(i, 1)));
            Common().Register(m_records.back().get());
        }
    }
    static std::string KeyOf(std::size_t i) { return "record_" + std::to_string(i); }
    static std::string TextOf(std::size_t i, int version) {
        return "{\"r\":" + std::to_string(i) + ",\"v\":" + std::to_string(version) + "}";
    }
    static std::optional<std::string> RecordOf(std::size_t i) {
        return Record("common_component_" + KeyOf(i));
    }
    void Frame() {
        m_runtime->Workers().WaitIdle();
        m_runtime->Step(0);
    }

    std::vector<std::unique_ptr<CommonRecord>> m_records;
};

TEST_F(LargePassTest, AFailureAmongOutcomesTakenOverSeveralFramesMarksThatRecordDirty) {
    constexpr std::size_t kFailing = kRecords - 3;
    engine::WriteFaults::afterOpen = [](const std::filesystem::path& temp) {
        return temp.filename().string().find(KeyOf(kFailing) + ".") == std::string::npos;
    };
    m_manager->SaveAllAsync();
    std::size_t frames = 0;
    while (m_runtime->Workers().PendingCount() > 0) {
        Frame();
        ++frames;
    }
    engine::WriteFaults::afterOpen = nullptr;
    EXPECT_GE(frames, 3u);
    for (std::size_t i = 0; i < kRecords; ++i) {
        EXPECT_EQ(m_records[i]->IsDirty(), i == kFailing) << i;
        EXPECT_EQ(RecordOf(i), i == kFailing ? "" : TextOf(i, 1)) << i;
    }
    m_manager->SaveAllAsync();  // The next pass writes only that one.
    Settle();
    EXPECT_EQ(RecordOf(kFailing), TextOf(kFailing, 1));
    EXPECT_EQ(m_records[0]->serialized, 1);
}

TEST_F(LargePassTest, ARecordChangedWhileItsPassIsInFlightIsWrittenWithItsNewerText) {
    m_manager->SaveAllAsync();
    Frame();  // Part of the pass is with the workers, the rest waits.
    for (const std::size_t i : {std::size_t{0}, kRecords - 1}) {
        m_records[i]->Change(TextOf(i, 2));
    }
    m_manager->SaveAllAsync();
    Settle();
    for (std::size_t i = 0; i < kRecords; ++i) {
        const int version = i == 0 || i == kRecords - 1 ? 2 : 1;
        EXPECT_EQ(RecordOf(i), TextOf(i, version)) << i;
        EXPECT_FALSE(m_records[i]->IsDirty()) << i;
    }
}

// Quitting right after an autosave: the synchronous save writes what changed since, and the
// pass's older texts, still queued, never land over it.
TEST_F(LargePassTest, TheSaveAtQuitDuringAPendingPassLeavesTheNewestTexts) {
    m_manager->SaveAllAsync();
    Frame();
    m_records[kRecords - 1]->Change(TextOf(kRecords - 1, 2));
    m_records[1]->Change(TextOf(1, 2));
    EXPECT_TRUE(m_manager->SaveAllSync());
    EXPECT_EQ(RecordOf(kRecords - 1), TextOf(kRecords - 1, 2));
    Settle();  // As the quit drains the workers.
    for (std::size_t i = 0; i < kRecords; ++i) {
        const int version = i == 1 || i == kRecords - 1 ? 2 : 1;
        EXPECT_EQ(RecordOf(i), TextOf(i, version)) << i;
        EXPECT_FALSE(m_records[i]->IsDirty()) << i;
    }
}

// Records whose Serialize takes a whole frame's capture budget, so a queued pass captures at
// most one of them per frame, and which note the order of their captures. (Other work only
// makes a frame's captures fewer, so the tests count frames from below.)
class SpreadPassTest : public SaveLoadManagerTest {
protected:
    static constexpr std::size_t kSlow = 6;

    SpreadPassTest() {
        for (std::size_t i = 0; i < kSlow; ++i) {
            m_slow.push_back(std::make_unique<CommonRecord>(KeyOf(i), TextOf(i, 1)));
            m_slow.back()->delay = SaveLoadManager::kPassFrameBudget;
            m_slow.back()->order = &m_order;
            Common().Register(m_slow.back().get());
        }
    }
    static std::string KeyOf(std::size_t i) { return "slow_" + std::to_string(i); }
    static std::string TextOf(std::size_t i, int version) {
        return "{\"s\":" + std::to_string(i) + ",\"v\":" + std::to_string(version) + "}";
    }
    static std::optional<std::string> RecordOf(std::size_t i) {
        return Record("common_component_" + KeyOf(i));
    }
    // Frames until the pass is over; how many it took.
    std::size_t RunPass() {
        std::size_t frames = 0;
        while (m_manager->IsSavePassRunning() && frames < 100) {
            m_runtime->Step(0);
            ++frames;
        }
        return frames;
    }
    // Frames until the pass has captured this many slow records.
    void StepUntilCaptured(std::size_t count) {
        for (int frame = 0; m_order.size() < count && frame < 100; ++frame) {
            m_runtime->Step(0);
        }
        ASSERT_EQ(m_order.size(), count);
    }
    static std::vector<std::string> Keys(std::initializer_list<std::size_t> indices) {
        std::vector<std::string> keys;
        for (const std::size_t i : indices) {
            keys.push_back(KeyOf(i));
        }
        return keys;
    }

    std::vector<std::string> m_order;
    std::vector<std::unique_ptr<CommonRecord>> m_slow;
};

TEST_F(SpreadPassTest, APassOverFramesWritesEveryDirtyRecordOnceInRegistrationOrder) {
    m_slow[2]->SetDirty(false);
    m_manager->SaveAllAsync();
    EXPECT_TRUE(m_manager->IsSavePassRunning());
    EXPECT_LE(m_order.size(), 1u);      // The frame's budget is spent.
    EXPECT_TRUE(m_slow[1]->IsDirty());  // Not reached yet: still to be saved.

    EXPECT_GE(RunPass(), 4u);  // The other slow records, one a frame at most.
    EXPECT_EQ(m_order, Keys({0, 1, 3, 4, 5}));
    EXPECT_EQ(m_player.serialized, 1);
    EXPECT_EQ(m_house.serialized, 1);
    Settle();
    for (std::size_t i = 0; i < kSlow; ++i) {
        EXPECT_EQ(m_slow[i]->serialized, i == 2 ? 0 : 1) << i;
        EXPECT_FALSE(m_slow[i]->IsDirty()) << i;
        EXPECT_EQ(RecordOf(i), i == 2 ? "" : TextOf(i, 1)) << i;
    }
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");
    EXPECT_EQ(Record("Town_house_manager"), "{\"h\":1}");
}

TEST_F(SpreadPassTest, ARecordChangedAfterItsCaptureIsWrittenAgainByTheNextPass) {
    m_manager->SaveAllAsync();
    StepUntilCaptured(2);
    m_slow[0]->Change(TextOf(0, 2));
    m_slow[4]->Change(TextOf(4, 2));  // Not reached: this pass takes the newer text.
    RunPass();
    Settle();
    EXPECT_EQ(RecordOf(0), TextOf(0, 1));
    EXPECT_TRUE(m_slow[0]->IsDirty());
    EXPECT_EQ(RecordOf(4), TextOf(4, 2));
    EXPECT_EQ(m_slow[4]->serialized, 1);

    m_manager->SaveAllAsync();
    RunPass();
    Settle();
    EXPECT_EQ(RecordOf(0), TextOf(0, 2));
    EXPECT_FALSE(m_slow[0]->IsDirty());
    EXPECT_EQ(m_slow[0]->serialized, 2);
    EXPECT_EQ(m_slow[1]->serialized, 1);
}

// A pass asked for during a pass does not start over: the running pass goes on, and one more
// pass follows it for what changed after its capture.
TEST_F(SpreadPassTest, APassAskedForDuringAPassContinuesItAndOneMoreFollows) {
    const test_support::LogCapture info(engine::LogSeverity::Info);
    m_manager->SaveAllAsync();
    StepUntilCaptured(2);
    m_slow[0]->Change(TextOf(0, 2));
    m_manager->SaveAllAsync();
    m_manager->SaveAllAsync();      // Asked for twice: still one more pass, not two.
    EXPECT_EQ(m_order.size(), 2u);  // Nothing captured by the requests themselves.
    RunPass();
    Settle();
    EXPECT_EQ(m_order, Keys({0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(RecordOf(0), TextOf(0, 2));
    EXPECT_EQ(m_player.serialized, 1);
    const std::vector<std::string> lines = info.Messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Autosave: "); }),
              2);
    EXPECT_TRUE(info.Contains("(7 common, 1 scene"));
    EXPECT_TRUE(info.Contains("(1 common, 0 scene"));
}

// Leaving the level mid-pass: "DisableAutoSave" ends the pass, and "SaveGameSync" writes what it
// had not reached and what changed after its capture. A synchronous save without the disable (a
// realty purchase) lets the pass go on, and it finds those records clean.
TEST_F(SpreadPassTest, TheSaveAtQuitMidPassWritesTheRecordsNotReached) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "sync save during the pass");
        const int version = quit ? 1 : 2;
        for (std::size_t i = 0; i < kSlow; ++i) {
            m_slow[i]->Change(TextOf(i, version));
        }
        m_order.clear();
        Send("EnableAutoSave");
        StepUntilCaptured(2);
        ASSERT_TRUE(m_manager->IsSavePassRunning());
        m_slow[0]->Change(TextOf(0, version + 10));  // Changed after its capture.
        if (quit) {
            Send("DisableAutoSave");
            EXPECT_FALSE(m_manager->IsSavePassRunning());
        }
        Send("SaveGameSync");
        EXPECT_EQ(m_order, Keys({0, 1, 0, 2, 3, 4, 5}));
        // Written now, not queued.
        EXPECT_EQ(RecordOf(0), TextOf(0, version + 10));
        for (std::size_t i = 2; i < kSlow; ++i) {
            EXPECT_EQ(RecordOf(i), TextOf(i, version)) << i;
        }
        RunPass();
        Settle();
        EXPECT_EQ(m_order.size(), kSlow + 1);  // The pass, if it goes on, finds them clean.
        for (std::size_t i = 0; i < kSlow; ++i) {
            EXPECT_EQ(RecordOf(i), TextOf(i, i == 0 ? version + 10 : version)) << i;
            EXPECT_FALSE(m_slow[i]->IsDirty()) << i;
        }
        Send("DisableAutoSave");
    }
}

TEST_F(SpreadPassTest, ComponentsUnregisteredOrDestroyedMidPassAreSkippedAndNoneIsMissed) {
    CommonRecord late{"late", "{\"late\":1}"};
    m_slow[1]->onSerialize = [this] { Common().Unregister(m_slow[1].get()); };  // Itself.
    m_manager->SaveAllAsync();
    StepUntilCaptured(2);
    Common().Unregister(m_slow[0].get());  // Passed already.
    Common().Unregister(m_slow[3].get());  // Ahead: alive, but no longer registered.
    m_slow[4].reset();                     // Ahead: destroyed without unregistering.
    Common().Register(&late);              // After the others: reached by this pass.
    m_log.Clear();
    RunPass();
    Settle();
    EXPECT_EQ(m_order, Keys({0, 1, 2, 5}));
    EXPECT_EQ(late.serialized, 1);
    EXPECT_EQ(Record("common_component_late"), "{\"late\":1}");
    EXPECT_EQ(m_slow[3]->serialized, 0);
    EXPECT_TRUE(m_slow[3]->IsDirty());
    EXPECT_FALSE(Exists("common_component_" + KeyOf(3)));
    EXPECT_FALSE(Exists("common_component_" + KeyOf(4)));
    EXPECT_TRUE(m_log.Contains("componentToSave is NULL"));
    EXPECT_EQ(Common().Count(), 4u);  // Player, 2, 5 and late.
}

// A pass whose routine is stopped with its object ends; the next request starts a new one. With
// the object inactive there are no frames to spread a pass over: it runs at once.
TEST_F(SpreadPassTest, APassEndsWithItsObjectAndRunsAtOnceWithoutOne) {
    m_manager->SaveAllAsync();
    m_manager->Object().SetActive(false);
    EXPECT_FALSE(m_manager->IsSavePassRunning());
    EXPECT_TRUE(m_slow[1]->IsDirty());
    m_manager->SaveAllAsync();
    EXPECT_FALSE(m_manager->IsSavePassRunning());
    Settle();
    for (std::size_t i = 0; i < kSlow; ++i) {
        EXPECT_EQ(m_slow[i]->serialized, 1) << i;
        EXPECT_EQ(RecordOf(i), TextOf(i, 1)) << i;
    }
    m_manager->Object().SetActive(true);
}

// A record whose serialising restarts the autosave (stopping the running pass from inside it):
// the new pass runs to its end, and the old one, ending after it, leaves it alone.
TEST_F(SpreadPassTest, APassRestartedFromInsideACaptureRunsToItsEnd) {
    bool restarted = false;
    m_slow[1]->onSerialize = [&] {
        if (!std::exchange(restarted, true)) {
            Send("DisableAutoSave");
            Send("EnableAutoSave");
        }
    };
    Send("EnableAutoSave");
    RunPass();
    Settle();
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(m_manager->IsSavePassRunning());
    for (std::size_t i = 0; i < kSlow; ++i) {
        EXPECT_EQ(RecordOf(i), TextOf(i, 1)) << i;
        EXPECT_FALSE(m_slow[i]->IsDirty()) << i;
    }
    EXPECT_EQ(Record("Town_house_manager"), "{\"h\":1}");
    Send("DisableAutoSave");
}

// The pass over frames queues exactly what the single-call pass queues: the same records, texts
// and flags, for registries with clean, gone and failing entries.
TEST_F(SaveLoadManagerTest, APassOverFramesQueuesWhatTheSingleCallPassQueues) {
    struct Case {
        const char* name;
        std::string common;  // Per record: 'd' dirty, 'c' clean, 'g' gone.
        std::string scene;
        bool location;
    };
    const std::vector<Case> cases{
        {"all dirty", "ddd", "dd", true},
        {"clean and gone among them", "cdgdc", "gdc", true},
        {"no location: the scene records stay dirty", "dc", "dd", false},
    };
    Common().Unregister(&m_player);
    Scene().Unregister(&m_house);
    using Outcomes = std::vector<std::pair<std::optional<std::string>, bool>>;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Outcomes outcomes[2];
        for (const bool spread : {false, true}) {
            std::vector<std::unique_ptr<CommonRecord>> common;
            std::vector<std::unique_ptr<SceneRecord>> scene;
            std::vector<std::string> keys;
            auto add = [&]<class Record>(std::vector<std::unique_ptr<Record>>& records, auto& saver,
                                         char state, std::string key, std::string file) {
                records.push_back(
                    std::make_unique<Record>(key, "{\"" + key + "\":1}", state != 'c'));
                records.back()->delay = SaveLoadManager::kPassFrameBudget;
                saver.Register(records.back().get());
                keys.push_back(std::move(file));
            };
            for (std::size_t i = 0; i < test.common.size(); ++i) {
                const std::string key = "c" + std::to_string(i);
                add(common, Common(), test.common[i], key, "common_component_" + key);
            }
            for (std::size_t i = 0; i < test.scene.size(); ++i) {
                const std::string key = "s" + std::to_string(i);
                add(scene, Scene(), test.scene[i], key, "Town_" + key);
            }
            for (std::size_t i = 0; i < test.common.size(); ++i) {
                if (test.common[i] == 'g') {
                    common[i].reset();
                }
            }
            for (std::size_t i = 0; i < test.scene.size(); ++i) {
                if (test.scene[i] == 'g') {
                    scene[i].reset();
                }
            }
            if (!test.location) {
                m_locations.current.reset();
            }
            if (spread) {
                m_manager->SaveAllAsync();
                while (m_manager->IsSavePassRunning()) {
                    m_runtime->Step(0);
                }
            } else {
                Common().SaveAll(false);
                Scene().SaveAll(false);
            }
            Settle();
            m_locations.current = "Town";
            for (const auto& record : common) {
                outcomes[spread].emplace_back(std::nullopt, record && record->IsDirty());
            }
            for (const auto& record : scene) {
                outcomes[spread].emplace_back(std::nullopt, record && record->IsDirty());
            }
            for (std::size_t i = 0; i < keys.size(); ++i) {
                outcomes[spread][i].first = Record(keys[i]);
                Store().Delete(keys[i]);
            }
            for (const auto& record : common) {
                if (record) {
                    Common().Unregister(record.get());
                }
            }
            for (const auto& record : scene) {
                if (record) {
                    Scene().Unregister(record.get());
                }
            }
            EXPECT_EQ(Common().Count() + Scene().Count(), 0u);  // Gone entries were dropped.
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
    }
}
TEST_F(SaveLoadManagerTest, RegistrationErrorsAndGoneComponents) {
    Common().Register(&m_player);
    Scene().Register(&m_house);
    EXPECT_TRUE(m_log.Contains("Component already exists in list"));
    EXPECT_TRUE(m_log.Contains("Scene Component already exists in list"));
    CommonRecord stranger{"pets_controller", "{}"};
    Common().Unregister(&stranger);
    EXPECT_TRUE(m_log.Contains("Component NOT exists in list. Cant remove it!"));
    EXPECT_EQ(Common().Count(), 1u);

    {
        CommonRecord shortLived{"time_controller", "{}"};
        Common().Register(&shortLived);
    }
    m_log.Clear();
    EXPECT_TRUE(Common().SaveAll(true));
    EXPECT_TRUE(m_log.Contains("componentToSave is NULL"));
    EXPECT_EQ(Record("common_component_player"), "{\"p\":1}");
}

TEST_F(SaveLoadManagerTest, SceneRecordsFollowTheCurrentLocation) {
    m_locations.current = "Farm";
    Send("SaveGameSync");
    EXPECT_EQ(Record("Farm_house_manager"), "{\"h\":1}");
    EXPECT_EQ(Scene().Load(m_house), "{\"h\":1}");
    m_locations.current = "Town";
    EXPECT_EQ(Scene().Load(m_house), "");

    m_locations.current.reset();
    m_house.Change("{\"h\":2}");
    EXPECT_FALSE(Scene().SaveAll(true));
    EXPECT_TRUE(m_house.IsDirty());
    EXPECT_TRUE(m_log.Contains("No current location"));

    // A location name that is not a plain file name is refused.
    m_locations.current = "../Farm";
    EXPECT_FALSE(Scene().SaveAll(true));
    EXPECT_TRUE(m_log.Contains("Refused save record key"));
    EXPECT_TRUE(m_house.IsDirty());
}

TEST_F(SaveLoadManagerTest, DeletesCoverTheFixedKeys) {
    for (const std::string location : {"Town", "Farm"}) {
        for (std::string_view key : SceneComponentSaver::kKeys) {
            ASSERT_TRUE(Store().SaveSync(location + "_" + std::string(key), "{}", "pw"));
        }
    }
    for (std::string_view key : CommonComponentSaver::kKeys) {
        ASSERT_TRUE(Store().SaveSync("common_component_" + std::string(key), "{}", "pw"));
    }
    m_log.Clear();

    Scene().DeleteLocationSaves("Farm");
    EXPECT_FALSE(Exists("Farm_grass_manager"));
    EXPECT_TRUE(Exists("Town_grass_manager"));
    Scene().DeleteInAllLocations(m_house);
    EXPECT_FALSE(Exists("Town_house_manager"));
    EXPECT_TRUE(Exists("Town_grass_manager"));

    m_locations.keys.clear();
    Scene().DeleteAll();
    EXPECT_TRUE(Exists("Town_grass_manager"));
    m_locations.keys = {"Town", "Farm"};
    Scene().DeleteAll();
    EXPECT_FALSE(Exists("Town_outside_space_manager"));

    Common().Delete(m_player);
    EXPECT_FALSE(Exists("common_component_player"));
    EXPECT_TRUE(Exists("common_component_time_controller"));
    Common().DeleteAll();
    EXPECT_FALSE(Exists("common_component_time_controller"));
    EXPECT_TRUE(m_log.Messages().empty());  // Records with no file are no error.
}

TEST_F(SaveLoadManagerTest, SaveGameSyncFlushesTheWallet) {
    MoneyWallet::Instance().SetEarned(250, 250);
    Send("SaveGameSync");
    Settle();
    const GameSecrets& secrets = GameSecrets::Current();
    EXPECT_EQ(Record(secrets.walletEarnedKey, secrets.walletEarnedPassword), "250");
    EXPECT_EQ(Record(secrets.walletPurchasedKey, secrets.walletPurchasedPassword), "0");
}

TEST_F(SaveLoadManagerTest, LoadRecordTellsAbsentReadAndUnreadableApart) {
    EXPECT_EQ(Common().LoadRecord(m_player).status, RecordStatus::Absent);
    EXPECT_EQ(Common().Load(m_player), "");
    Send("SaveGameSync");
    const RecordLoad read = Scene().LoadRecord(m_house);
    EXPECT_EQ(read.status, RecordStatus::Read);
    EXPECT_EQ(read.text, "{\"h\":1}");

    // A character that is not Base64 (a changed Base64 character deciphers to other bytes,
    // which only the owner's parsing can refuse).
    const std::filesystem::path file = Store().GetFilePath("common_component_player");
    std::string bytes = *engine::Files::ReadText(file);
    bytes[3] = '@';
    ASSERT_TRUE(engine::Files::WriteAtomic(file, bytes));
    EXPECT_EQ(Common().LoadRecord(m_player).status, RecordStatus::Unreadable);
    EXPECT_EQ(Common().Load(m_player), std::nullopt);
    // The other record is untouched.
    EXPECT_EQ(Scene().LoadRecord(m_house).text, "{\"h\":1}");

    m_locations.current.reset();
    EXPECT_EQ(Scene().LoadRecord(m_house).status, RecordStatus::Unreadable);
}

TEST_F(SaveLoadManagerTest, KeepUnparsableCopiesTheRecordOnce) {
    m_player.Change("{\"p\":");
    Send("SaveGameSync");
    const std::filesystem::path file = Store().GetFilePath("common_component_player");
    const std::string damaged = *engine::Files::ReadText(file);
    ASSERT_EQ(Common().LoadRecord(m_player).status, RecordStatus::Read);
    Common().KeepUnparsable(m_player);
    Common().KeepUnparsable(m_player);
    m_player.Change("{\"p\":2}");
    Send("SaveGameSync");
    EXPECT_EQ(*engine::Files::ReadText(file.string() + ".unreadable"), damaged);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable.2"));
    EXPECT_EQ(Record("common_component_player"), "{\"p\":2}");
}

}  // namespace
}  // namespace game

namespace game {
namespace {

class PlayerRecord : public engine::Trackable, public ISaveableComponent {
public:
    explicit PlayerRecord(std::string text) : m_text(std::move(text)) {}
    std::string SaveKey() const override { return "player"; }
    std::string Serialize() override { return m_text; }
    bool IsDirty() const override { return m_dirty; }
    void SetDirty(bool dirty) override { m_dirty = dirty; }

private:
    std::string m_text;
    bool m_dirty = true;
};

using SaverAddressReuseTest = testing::SaveRuntimeTest;

// A component destroyed without unregistering leaves a gone entry; a new component built at the
// same address must still be registered, and saved.
TEST_F(SaverAddressReuseTest, SaverRegistersANewComponentAtAGoneOnesAddress) {
    CommonComponentSaver saver;
    alignas(PlayerRecord) unsigned char bytes[sizeof(PlayerRecord)];
    auto* first = new (bytes) PlayerRecord("{\"run\":1}");
    saver.Register(first);
    first->~PlayerRecord();
    auto* second = new (bytes) PlayerRecord("{\"run\":2}");
    saver.Register(second);

    EXPECT_FALSE(m_log.Contains("Component already exists in list"));
    EXPECT_TRUE(saver.SaveAll(true));
    EXPECT_EQ(Record("common_component_player").value_or("<unreadable>"), "{\"run\":2}");
    saver.Unregister(second);
    EXPECT_EQ(saver.Count(), 0u);
    second->~PlayerRecord();
}

}  // namespace
}  // namespace game
