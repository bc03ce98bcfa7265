/*
 * Moves each job through three stages under one mutex: Run puts it in m_queue, a worker lists its
 * state in m_running while Execute calls the work, and m_finished holds it until a drain calls its
 * completion. Cancellation is only a flag in the shared JobState, which workers and drains check
 * when they handle a job. Work and completions are called with the mutex released, so they can
 * call back into the pool.
 */
#include "engine/Workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <system_error>

#include "engine/Log.h"

namespace engine {

namespace detail {

// Shared by a job, its handles and its tokens.
struct JobState {
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> done{false};
};

}  // namespace detail

struct WorkerPool::Job {
    std::shared_ptr<detail::JobState> state;
    Work work;
    Completion completion;
    std::uint64_t frame = 0;  // The frame in which the job was queued.
    // Written by the worker without the lock; the later push into m_finished under the lock makes
    // it visible to the draining thread.
    bool failed = false;
};

bool CancelToken::IsCancellationRequested() const {
    return m_state && m_state->cancelRequested.load();
}

// Only raises the flag and wakes nobody; a queued job is moved on when a worker pops it or a drain
// scans the queue.
void JobHandle::Cancel() {
    if (m_state) {
        m_state->cancelRequested.store(true);
    }
}

bool JobHandle::IsDone() const {
    return m_state && m_state->done.load();
}

WorkerPool::WorkerPool(unsigned threads) {
    if (threads == 0) {
        const unsigned hardware = std::thread::hardware_concurrency();
        // With 8 hardware threads this gives 4, with 2 it gives 1, and an unknown count (reported
        // as 0) also gives 1.
        threads = std::min(4u, hardware > 1 ? hardware - 1 : 1u);
    }
    m_threads.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { WorkerLoop(); });
        }
    } catch (const std::system_error& error) {
        // Threads started before the failure stay in use, so the pool may run with fewer than
        // requested, or with none.
        Log::Error(std::string("Can't start a worker thread: ") + error.what());
    }
}

WorkerPool::~WorkerPool() {
    std::deque<std::unique_ptr<Job>> notStarted;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto& state : m_running) {
            state->cancelRequested.store(true);
        }
        for (const auto& job : m_queue) {
            job->state->cancelRequested.store(true);
        }
        // Jobs taken out here are destroyed when the destructor ends, after the joins and outside
        // the lock. Their done flag is never set, so IsDone stays false for them.
        notStarted.swap(m_queue);
    }
    m_workAvailable.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    // Completions left in m_finished are dropped with it: what they would touch may be gone.
}

JobHandle WorkerPool::Run(Work work, Completion completion) {
    auto state = std::make_shared<detail::JobState>();
    auto job = std::make_unique<Job>(state, std::move(work), std::move(completion));
    bool noThreads = false;
    {
        std::lock_guard lock(m_mutex);
        ++m_pending;
        job->frame = m_frame;
        noThreads = m_threads.empty();
        // With no thread to pop it, a queued job would keep WaitIdle blocked; going straight to
        // m_finished, it reports Failed at a drain.
        if (noThreads) {
            job->failed = true;
            m_finished.push_back(std::move(job));
        } else {
            m_queue.push_back(std::move(job));
        }
    }
    if (noThreads) {
        Log::Error("No worker thread to run the job.");
    } else {
        m_workAvailable.notify_one();
    }
    return JobHandle(std::move(state));
}

void WorkerPool::Execute(Job& job) {
    try {
        job.work(CancelToken(job.state));
    } catch (const std::exception& error) {
        job.failed = true;
        Log::Error(std::string("Worker job failed: ") + error.what());
    } catch (...) {
        job.failed = true;
        Log::Error("Worker job failed with an unknown error.");
    }
}

void WorkerPool::WorkerLoop() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_workAvailable.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Checked before the queue, so a stopping pool starts no further work.
            if (m_stopping) {
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
            if (job->state->cancelRequested.load()) {
                // Never started: straight to the completions, in the same step so that a job is
                // always queued, running or finished for WaitIdle.
                Work dropped = std::move(job->work);
                m_finished.push_back(std::move(job));
                if (m_queue.empty() && m_running.empty()) {
                    m_idle.notify_all();
                }
                // The dropped work is destroyed after this unlock, so a captured object whose
                // destructor calls the pool can't deadlock on m_mutex.
                lock.unlock();
                continue;
            }
            m_running.push_back(job->state);
        }

        Execute(*job);
        job->work = nullptr;  // Release what the work captured here, outside the lock.

        std::lock_guard lock(m_mutex);
        std::erase(m_running, job->state);
        m_finished.push_back(std::move(job));
        if (m_queue.empty() && m_running.empty()) {
            m_idle.notify_all();
        }
    }
}

void WorkerPool::DrainCompletions() {
    Drain(false);
}

void WorkerPool::BeginFrame(std::uint64_t frame) {
    std::lock_guard lock(m_mutex);
    m_frame = frame;
}

void WorkerPool::DrainCompletionsOfEarlierFrames() {
    Drain(true);
}

void WorkerPool::Drain(bool earlierFramesOnly) {
    std::deque<std::unique_ptr<Job>> ready;
    {
        std::lock_guard lock(m_mutex);
        // Cancelled jobs still waiting for a thread report now.
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if ((*it)->state->cancelRequested.load()) {
                m_finished.push_back(std::move(*it));
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
        if (earlierFramesOnly) {
            // Jobs of this frame wait for the next drain; the order of the rest is kept.
            std::deque<std::unique_ptr<Job>> held;
            // In frame 5, finished jobs queued in frames 4, 5, 4 split into both 4s in ready and
            // the 5 in held.
            for (auto& job : m_finished) {
                (job->frame < m_frame ? ready : held).push_back(std::move(job));
            }
            m_finished.swap(held);
        } else {
            ready.swap(m_finished);
        }
        // Removing cancelled jobs above may have emptied the queue, and no worker would then wake
        // WaitIdle.
        if (m_queue.empty() && m_running.empty()) {
            m_idle.notify_all();
        }
    }

    for (const auto& job : ready) {
        JobStatus status = JobStatus::Completed;
        // Failure outranks cancellation. The flag is read only now, so a Cancel made after the
        // work returned still yields Cancelled.
        if (job->failed) {
            status = JobStatus::Failed;
        } else if (job->state->cancelRequested.load()) {
            status = JobStatus::Cancelled;
        }
        if (job->completion) {
            try {
                job->completion(status);
            } catch (const std::exception& error) {
                Log::Exception(std::string("Job completion failed: ") + error.what());
            } catch (...) {
                Log::Exception("Job completion failed with an unknown error.");
            }
        }
        // Set after the completion even if it threw, so a completion that checks its own handle
        // still reads false.
        job->state->done.store(true);
        std::lock_guard lock(m_mutex);
        --m_pending;
    }
}

std::size_t WorkerPool::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending;
}

void WorkerPool::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running.empty(); });
}

}  // namespace engine
