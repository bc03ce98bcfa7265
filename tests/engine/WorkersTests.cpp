/*
 * Checks the life of a job in WorkerPool: its work runs on a pool thread, and its completion then
 * waits in the pool until some thread calls DrainCompletions. The usual order is Run, WaitIdle so
 * that the work has ended, DrainCompletions, and only then a look at the locals that the lambdas
 * captured by reference. Latches fix the moment at which a job is running or still queued, so the
 * tests need no sleeps.
 */
#include "engine/Workers.h"

#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "support/LogCapture.h"

namespace engine {
namespace {

// Records what is logged, also on worker threads, and keeps the console quiet.
class WorkersTest : public ::testing::Test {
protected:
    // Errors and exceptions (a throwing completion is logged as one).
    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const LogMessage& message : m_log.Entries()) {
            if (message.severity == LogSeverity::Error ||
                message.severity == LogSeverity::Exception) {
                texts.push_back(message.message);
            }
        }
        return texts;
    }

private:
    // Outlives the pools, which are locals of the test bodies, so a worker can still log while its
    // pool is torn down.
    test_support::LogCapture m_log;
};

// Work that holds its worker thread until released.
struct Blocker {
    std::latch started{1};
    std::latch release{1};

    WorkerPool::Work Work() {
        // Captures this, so the Blocker must stay alive until the job has left release.wait().
        return [this](const CancelToken&) {
            started.count_down();
            release.wait();
        };
    }
};

// Waits, without a timer, until the work's cancellation is requested.
void WaitForCancel(const CancelToken& token) {
    // Ends only on a cancellation, so a job that calls it must be cancelled or its pool destroyed,
    // or the worker spins forever.
    while (!token.IsCancellationRequested()) {
        std::this_thread::yield();
    }
}

TEST_F(WorkersTest, WorkRunsOnAnotherThread) {
    WorkerPool pool(2);
    std::thread::id workThread;
    pool.Run([&](const CancelToken&) { workThread = std::this_thread::get_id(); });
    pool.WaitIdle();
    // A default id stands for no thread, so this shows that the work ran at all; the next check
    // alone would pass without it.
    EXPECT_NE(workThread, std::thread::id());
    EXPECT_NE(workThread, std::this_thread::get_id());
}

TEST_F(WorkersTest, CompletionRunsOnlyWhenDrainedOnTheDrainingThread) {
    WorkerPool pool(1);
    std::optional<JobStatus> status;
    std::thread::id completionThread;
    const JobHandle job = pool.Run([](const CancelToken&) {},
                                   [&](JobStatus result) {
                                       status = result;
                                       completionThread = std::this_thread::get_id();
                                   });
    EXPECT_TRUE(job.IsValid());
    pool.WaitIdle();
    // WaitIdle waits for the work, not for the completion: the job is neither done nor off the
    // pending count until a drain.
    EXPECT_FALSE(status);
    EXPECT_FALSE(job.IsDone());
    EXPECT_EQ(pool.PendingCount(), 1u);

    std::thread drainer([&pool] { pool.DrainCompletions(); });
    // Taken before join, after which get_id would return the id of no thread.
    const std::thread::id drainerId = drainer.get_id();
    drainer.join();

    EXPECT_EQ(status, JobStatus::Completed);
    EXPECT_EQ(completionThread, drainerId);
    EXPECT_TRUE(job.IsDone());
    EXPECT_EQ(pool.PendingCount(), 0u);
}

TEST_F(WorkersTest, CancelBeforeStartReportsCancelledWithoutRunning) {
    // The cancelled job either reports at a drain while it still waits for the thread, or is
    // reached by the thread later and skipped there.
    for (const bool drainWhileWaiting : {true, false}) {
        SCOPED_TRACE(drainWhileWaiting ? "drained while waiting" : "reached by the thread");
        WorkerPool pool(1);
        Blocker blocker;
        std::optional<JobStatus> blockerStatus;
        std::optional<JobStatus> cancelledStatus;
        bool ran = false;
        pool.Run(blocker.Work(), [&](JobStatus status) { blockerStatus = status; });
        JobHandle cancelled = pool.Run([&](const CancelToken&) { ran = true; },
                                       [&](JobStatus status) { cancelledStatus = status; });
        // With the only thread held by the blocker, the second job is certain to be still queued
        // when it is cancelled.
        blocker.started.wait();
        cancelled.Cancel();

        if (drainWhileWaiting) {
            pool.DrainCompletions();
            EXPECT_EQ(cancelledStatus, JobStatus::Cancelled);
            EXPECT_TRUE(cancelled.IsDone());
            EXPECT_FALSE(blockerStatus);
        }
        blocker.release.count_down();
        pool.WaitIdle();
        pool.DrainCompletions();

        EXPECT_FALSE(ran);
        EXPECT_EQ(cancelledStatus, JobStatus::Cancelled);
        EXPECT_EQ(blockerStatus, JobStatus::Completed);
        EXPECT_EQ(pool.PendingCount(), 0u);
    }
}

TEST_F(WorkersTest, CancelWhileRunningIsSeenThroughTheToken) {
    WorkerPool pool(1);
    std::latch started(1);
    bool sawCancel = false;
    std::optional<JobStatus> status;
    JobHandle job = pool.Run(
        [&](const CancelToken& token) {
            started.count_down();
            WaitForCancel(token);
            sawCancel = true;
        },
        [&](JobStatus result) { status = result; });
    // Without this wait the cancellation could come before the start, and the work would be
    // skipped instead of seeing it.
    started.wait();
    job.Cancel();
    pool.WaitIdle();
    pool.DrainCompletions();

    EXPECT_TRUE(sawCancel);
    // The work returned normally, yet the requested cancellation decides the status.
    EXPECT_EQ(status, JobStatus::Cancelled);
}

TEST_F(WorkersTest, ExceptionInWorkReportsFailed) {
    struct Case {
        const char* name;
        WorkerPool::Work work;
        const char* logged;
    };
    const Case cases[] = {
        {"standard exception", [](const CancelToken&) { throw std::runtime_error("out of ore"); },
         "out of ore"},
        {"anything else", [](const CancelToken&) { throw 42; }, "unknown error"},
    };
    // One pool serves both cases, so its single thread has to survive the first exception to run
    // the second job.
    WorkerPool pool(1);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::optional<JobStatus> status;
        pool.Run(entry.work, [&](JobStatus result) { status = result; });
        pool.WaitIdle();
        pool.DrainCompletions();
        EXPECT_EQ(status, JobStatus::Failed);
        ASSERT_FALSE(Errors().empty());
        // The log still holds the first case's error in the second pass, so the last entry is the
        // one to match.
        EXPECT_NE(Errors().back().find(entry.logged), std::string::npos);
    }
}

TEST_F(WorkersTest, ResultReachesTheCompletion) {
    WorkerPool pool(2);
    std::optional<std::pair<JobStatus, std::string>> computed;
    std::optional<std::pair<JobStatus, int>> failed;
    pool.Run([](const CancelToken&) { return std::string(1000, 'x'); },
             [&](JobStatus status, std::string text) { computed.emplace(status, text); });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // leaving no value to pass.
    pool.Run([](const CancelToken&) -> int { throw std::runtime_error("no result"); },
             [&](JobStatus status, int value) { failed.emplace(status, value); });
    pool.WaitIdle();
    pool.DrainCompletions();

    ASSERT_TRUE(computed);
    EXPECT_EQ(computed->first, JobStatus::Completed);
    EXPECT_EQ(computed->second, std::string(1000, 'x'));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->first, JobStatus::Failed);
    // Failed work has no result, so the completion gets a zero int in its place.
    EXPECT_EQ(failed->second, 0);
}

TEST_F(WorkersTest, JobStartedByACompletionReportsAtALaterDrain) {
    WorkerPool pool(1);
    bool secondReported = false;
    pool.Run([](const CancelToken&) {},
             [&](JobStatus) {
                 pool.Run([](const CancelToken&) {}, [&](JobStatus) { secondReported = true; });
                 pool.WaitIdle();  // The second job's completion is now queued.
             });
    pool.WaitIdle();

    // The second completion is queued before this drain returns but is left for the next one, so
    // completions that start jobs cannot keep a drain going forever.
    pool.DrainCompletions();
    EXPECT_FALSE(secondReported);
    EXPECT_EQ(pool.PendingCount(), 1u);

    pool.DrainCompletions();
    EXPECT_TRUE(secondReported);
}

TEST_F(WorkersTest, ThrowingCompletionIsLoggedAndTheRestStillRun) {
    WorkerPool pool(1);
    bool laterRan = false;
    pool.Run([](const CancelToken&) {}, [](JobStatus) { throw std::runtime_error("bad end"); });
    pool.Run([](const CancelToken&) {}, [&](JobStatus) { laterRan = true; });
    pool.WaitIdle();
    pool.DrainCompletions();
    EXPECT_TRUE(laterRan);
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors().back().find("bad end"), std::string::npos);
}

TEST_F(WorkersTest, ManyJobsOnSeveralThreadsAllReport) {
    constexpr int kJobs = 200;
    WorkerPool pool(4);
    // Atomic because four threads add to it; completed can be a plain int, as its lambda runs only
    // in the drain on this thread.
    std::atomic<int> worked{0};
    int completed = 0;
    for (int i = 0; i < kJobs; ++i) {
        pool.Run([&](const CancelToken&) { worked.fetch_add(1); },
                 [&](JobStatus status) { completed += status == JobStatus::Completed ? 1 : 0; });
    }
    pool.WaitIdle();
    EXPECT_EQ(pool.PendingCount(), static_cast<std::size_t>(kJobs));
    pool.DrainCompletions();
    EXPECT_EQ(worked.load(), kJobs);
    EXPECT_EQ(completed, kJobs);
    EXPECT_EQ(pool.PendingCount(), 0u);
}

TEST_F(WorkersTest, DestructionWithPendingJobsCancelsAndDropsCompletions) {
    auto captured = std::make_shared<int>(0);  // Held by every completion, to see them freed.
    std::latch started(1);
    bool runningSawCancel = false;
    bool queuedRan = false;
    int completions = 0;
    std::vector<JobHandle> jobs;
    {
        // The inner scope ends the pool while three jobs are at different stages: one finished but
        // not drained, one running and one queued behind it.
        WorkerPool pool(1);
        auto count = [&completions, captured](JobStatus) { ++completions; };
        jobs.push_back(pool.Run([](const CancelToken&) {}, count));  // Finished, not drained.
        pool.WaitIdle();
        jobs.push_back(pool.Run(
            [&](const CancelToken& token) {
                started.count_down();
                WaitForCancel(token);
                runningSawCancel = true;
            },
            count));
        jobs.push_back(pool.Run([&](const CancelToken&) { queuedRan = true; }, count));
        // Makes sure the second job is inside its work when the pool is destroyed; otherwise it
        // might be skipped like the third.
        started.wait();
    }

    EXPECT_TRUE(runningSawCancel);
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(completions, 0);
    // Only the local pointer is left: count went with the scope, and the pool freed its copies of
    // the completions.
    EXPECT_EQ(captured.use_count(), 1);
    for (JobHandle& job : jobs) {
        EXPECT_FALSE(job.IsDone());
        job.Cancel();  // Handles outlive the pool safely.
    }
}

TEST_F(WorkersTest, HandlesAndTokensByDefault) {
    JobHandle empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsDone());
    empty.Cancel();
    EXPECT_FALSE(CancelToken().IsCancellationRequested());
}

}  // namespace
}  // namespace engine
