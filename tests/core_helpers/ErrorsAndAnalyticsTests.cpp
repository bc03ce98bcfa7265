/*
 * Checks the list that keeps logged errors, and the gate that holds analytics events back from a
 * client until its check has succeeded. The error tests write to the global log and read what the
 * manager kept; with a worker pool, errors of other threads arrive when completions are drained on
 * the main thread. The analytics tests set a client, initialize the manager, let the check finish
 * and then log events, in that order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/services/Analytics.h"
#include "core/services/GameErrorsManager.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"
#include "engine/Workers.h"

using namespace game;

namespace {

class QuietLog : public ::testing::Test {
protected:
    // The switch is global to the log, so TearDown has to turn it back on for the tests that
    // follow.
    void SetUp() override { engine::Log::SetSinkEnabled(false); }
    void TearDown() override { engine::Log::SetSinkEnabled(true); }
};

using GameErrorsManagerTest = QuietLog;

TEST_F(GameErrorsManagerTest, KeepsErrorsOfTheMainThreadOnly) {
    engine::Log::Error("before the manager");
    GameErrorsManager errors;
    engine::Log::Warning("a warning");
    engine::Log::Info("a line");
    engine::Log::Error("an error");
    // This manager has no worker pool, so an error from another thread is left out. The join
    // ensures it was logged before the count is read.
    std::thread([] { engine::Log::Error("from a worker"); }).join();
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.At(0).Type, LogType::Error);
    EXPECT_EQ(errors.At(0).Message, "an error");
    EXPECT_FALSE(errors.At(0).StackTrace.empty());

    errors.OnLogMessage("boom", "at Frame()", LogType::Exception);
    // Asserts are not kept: of these two direct calls only the exception is added, which takes the
    // count from 1 to 2.
    errors.OnLogMessage("assert", "", LogType::Assert);
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.At(1).Type, LogType::Exception);
    EXPECT_EQ(errors.At(1).StackTrace, "at Frame()");
}

TEST_F(GameErrorsManagerTest, KeepsTheNewestTwoHundredAndCountsTheDropped) {
    GameErrorsManager errors;
    // The totals logged after each row are 199, 200, 201 and 451. With room for 200, the last row
    // has dropped 451 - 200 = 251 errors, numbers 0 to 250, so the oldest one left is "error 251".
    const struct {
        int logged;
        std::size_t kept;
        std::size_t dropped;
        const char* oldest;
    } steps[] = {{199, 199, 0, "error 0"},
                 {1, 200, 0, "error 0"},
                 {1, 200, 1, "error 1"},
                 {250, 200, 251, "error 251"}};
    // Runs on across the rows, so each number in a message is also the count of errors logged
    // before it.
    int next = 0;
    for (const auto& step : steps) {
        for (int i = 0; i < step.logged; ++i, ++next) {
            engine::Log::Error("error " + std::to_string(next));
        }
        EXPECT_EQ(errors.Count(), step.kept) << next;
        EXPECT_EQ(errors.DroppedCount(), step.dropped) << next;
        EXPECT_EQ(errors.At(0).Message, step.oldest) << next;
        EXPECT_EQ(errors.At(errors.Count() - 1).Message, "error " + std::to_string(next - 1));
    }
}

TEST_F(GameErrorsManagerTest, AnErrorOfAWorkerReachesTheListOnTheMainThread) {
    engine::WorkerPool workers(1);
    GameErrorsManager errors(&workers);
    workers.Run([](const engine::CancelToken&) { engine::Log::Error("from a worker"); });
    workers.Run([](const engine::CancelToken&) { engine::Log::Warning("a worker's warning"); });
    // The worker's error enters the list through a completion run on this thread, so waiting for
    // the worker is not enough. The loop repeats until nothing is pending, including work queued
    // while draining.
    while (workers.PendingCount() > 0) {
        workers.WaitIdle();
        workers.DrainCompletions();
    }
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.At(0).Message, "from a worker");
    EXPECT_EQ(errors.At(0).Type, LogType::Error);
    EXPECT_FALSE(errors.At(0).StackTrace.empty());

    // Logged on the main thread, so it is in the list at once, without a drain.
    engine::Log::Exception("caught by the platform");
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.At(1).Type, LogType::Exception);
}

// A destroyed manager leaves the log: an error logged afterwards reaches only live managers (and,
// under the address sanitizer, a call into the freed one would fail here).
TEST_F(GameErrorsManagerTest, StopsListeningWhenDestroyed) {
    // Shows that the log still delivers, so the test can't pass merely because nobody was called.
    GameErrorsManager live;
    { GameErrorsManager gone; }
    engine::Log::Error("after the manager");
    ASSERT_EQ(live.Count(), 1u);
    EXPECT_EQ(live.At(0).Message, "after the manager");
}

// A client whose check completes when the test says so, on a thread of its own.
class FakeClient : public engine::IAnalyticsClient {
public:
    // Destroying a thread that is still joinable would terminate the process.
    ~FakeClient() override { Finish(); }
    void CheckAndFixDependenciesAsync(
        std::function<void(engine::AnalyticsDependencyStatus)> done) override {
        // Only stored, so the check stays open until the test calls Complete. Initialize must
        // therefore come first, or there is no callback to run.
        m_done = std::move(done);
    }
    void Complete(engine::AnalyticsDependencyStatus status) {
        m_thread = std::thread([this, status] { m_done(status); });
        // Joined at once: when Complete returns, the callback has finished and the test can read
        // the results without a race.
        Finish();
    }
    void SetCollectionEnabled(bool enabled) override { collecting = enabled; }
    void LogEvent(std::string_view name, const std::vector<engine::AnalyticsParameter>&) override {
        events.emplace_back(name);
    }

    // Atomic because the manager may set it from the thread that runs the check's callback.
    std::atomic<bool> collecting{false};
    std::vector<std::string> events;

private:
    void Finish() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    std::function<void(engine::AnalyticsDependencyStatus)> m_done;
    std::thread m_thread;
};

// The manager of a runtime of its own.
class AnalyticsTest : public ::testing::Test {
protected:
    // Must stay above the manager reference, since members are built in order and the instance
    // belongs to this runtime.
    engine::Runtime runtime;
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    AnalyticsManager& manager = AnalyticsManager::Instance();
};

TEST_F(AnalyticsTest, EventsBeforeTheCheckCompletesAreDropped) {
    manager.SetClient(client);
    manager.Initialize();
    manager.LogEvent("PlaceItem", {{"item_name", std::string("chair")}});
    client->Complete(engine::AnalyticsDependencyStatus::Available);
    manager.LogEvent("PlaceItem", {{"item_name", std::string("sofa")}});
    EXPECT_TRUE(client->collecting);
    // Both events have the same name, so the single entry is the proof: the chair was dropped, not
    // queued for later.
    EXPECT_EQ(client->events, (std::vector<std::string>{"PlaceItem"}));
}

TEST_F(AnalyticsTest, UnavailableClientGetsNoEvents) {
    manager.SetClient(client);
    manager.Initialize();
    client->Complete(engine::AnalyticsDependencyStatus::Unavailable);
    manager.LogEvent("PlaceItem", {});
    EXPECT_FALSE(AnalyticsManager::IsEnabled());
    EXPECT_FALSE(client->collecting);
    EXPECT_TRUE(client->events.empty());
}

TEST_F(AnalyticsTest, FileClientWritesOneJsonLinePerEventAfterItsCheck) {
    // The process id gives each test process its own folder, and leftovers of an earlier run with
    // the same id are removed first.
    const auto folder =
        std::filesystem::temp_directory_path() / ("analytics-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto fileClient = std::make_shared<engine::FileAnalyticsClient>(folder / "private");
    manager.SetClient(fileClient);
    manager.Initialize();
    // The file client finishes its check in its own time. The wait ends as soon as it has, and
    // gives up after 500 * 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !AnalyticsManager::IsEnabled(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(AnalyticsManager::IsEnabled());
    // The quotes and the line break in the value must be escaped in the file. A raw line break
    // would split the event over two lines, and the first one read below would not parse.
    manager.LogEvent("PlaceItem", {{"item_name", std::string("chair \"x\"\n")}, {"count", 2.0}});
    manager.LogEvent("Second", {});

    std::ifstream in(fileClient->File());
    std::string first;
    std::string second;
    std::getline(in, first);
    std::getline(in, second);
    const engine::Json line = engine::Json::parse(first);
    EXPECT_EQ(line["event"], "PlaceItem");
    EXPECT_EQ(line["parameters"]["item_name"], "chair \"x\"\n");
    EXPECT_EQ(line["parameters"]["count"], 2.0);
    EXPECT_EQ(engine::Json::parse(second)["event"], "Second");
    EXPECT_EQ(fileClient->File().filename(), "analytics.jsonl");
    // The manager and the test both let go of the client before its folder is removed.
    manager.SetClient(nullptr);
    fileClient.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
