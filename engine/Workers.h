#pragma once

#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct JobState;
}

// What a job's work sees of its cancellation request. Copies share one flag. A default token is
// never cancelled (handy for calling a work function directly).
class CancelToken {
public:
    CancelToken() = default;
    bool IsCancellationRequested() const;

private:
    friend class WorkerPool;
    explicit CancelToken(std::shared_ptr<const detail::JobState> state)
        : m_state(std::move(state)) {}

    std::shared_ptr<const detail::JobState> m_state;
};

enum class JobStatus { Completed, Cancelled, Failed };

// The caller's side of a job. Copyable; every member may be used from any thread, also after
// the pool is gone.
class JobHandle {
public:
    JobHandle() = default;

    // Requests cancellation. A job not started yet never runs; a running one sees the request
    // through its token. Either way its completion, if it has not run yet, reports Cancelled
    // (or Failed when the work threw).
    void Cancel();
    // True once the job's completion has run (on the draining thread).
    bool IsDone() const;
    bool IsValid() const { return m_state != nullptr; }

private:
    friend class WorkerPool;
    explicit JobHandle(std::shared_ptr<detail::JobState> state) : m_state(std::move(state)) {}

    std::shared_ptr<detail::JobState> m_state;
};

// Background threads for computing work off the main thread. A job's work runs on a worker
// thread; its completion is queued and runs only when the owner calls DrainCompletions (the
// frame loop does so at the end of every step), on the thread that calls it.
//
// Run, PendingCount and JobHandle may be used from any thread; DrainCompletions and WaitIdle from
// the owning thread. A completion must not destroy the pool that runs it.
class WorkerPool {
public:
    using Work = std::function<void(const CancelToken&)>;
    using Completion = std::function<void(JobStatus)>;

    // 0 threads means min(4, max(1, hardware threads - 1)).
    explicit WorkerPool(unsigned threads = 0);
    // Requests cancellation of every job, drops those not started, waits for the running ones to
    // return, and drops every completion not yet drained without running it.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the work. An exception escaping it is logged as an error and reported as Failed.
    // The completion may be empty.
    JobHandle Run(Work work, Completion completion = {});

    // The same for work that computes a result: the completion receives it when the status is
    // Completed, and a value-initialised result otherwise.
    template <class ResultWork, class ResultCompletion,
              class Result =
                  std::remove_cvref_t<std::invoke_result_t<ResultWork&, const CancelToken&>>>
    requires(!std::is_void_v<Result>) && std::default_initializable<Result>&& std::invocable<
                                             ResultCompletion&, JobStatus, Result> JobHandle
        Run(ResultWork work, ResultCompletion completion);

    // Runs the completions of the jobs that had finished when it was called, in the order they
    // finished; completions queued meanwhile (say by a completion starting a new job) wait for
    // the next call. A cancelled job that has not started reports here without waiting for a
    // thread. An exception escaping a completion is logged as an error.
    void DrainCompletions();

    // The frame loop's form: numbers the current frame, and drains only the completions of jobs
    // queued in earlier frames, so a completion always arrives in a later frame than the one
    // that queued its job.
    void BeginFrame(std::uint64_t frame);
    void DrainCompletionsOfEarlierFrames();

    // Jobs whose completion has not run yet (queued, running, or finished and waiting).
    std::size_t PendingCount() const;

    // Blocks until no job is queued or running. Completions are not run. Not to be called from
    // inside a job's work.
    void WaitIdle();

private:
    struct Job;

    void WorkerLoop();
    static void Execute(Job& job);
    void Drain(bool earlierFramesOnly);

    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<Job>> m_queue;                  // not started
    std::vector<std::shared_ptr<detail::JobState>> m_running;  // work in progress
    std::deque<std::unique_ptr<Job>> m_finished;               // completion not yet run
    std::size_t m_pending = 0;
    std::uint64_t m_frame = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

template <class ResultWork, class ResultCompletion, class Result>
requires(!std::is_void_v<Result>) && std::default_initializable<Result>&& std::invocable<
                                         ResultCompletion&, JobStatus, Result> JobHandle
    WorkerPool::Run(ResultWork work, ResultCompletion completion) {
    // Written by the work on its thread, read by the completion after the pool hands the
    // finished job over under its lock.
    auto result = std::make_shared<std::optional<Result>>();
    return Run(Work([work = std::move(work), result](const CancelToken& token) mutable {
                   result->emplace(work(token));
               }),
               Completion([completion = std::move(completion), result](JobStatus status) mutable {
                   if (status == JobStatus::Completed && result->has_value()) {
                       completion(status, std::move(**result));
                   } else {
                       completion(status, Result{});
                   }
               }));
}

}  // namespace engine
