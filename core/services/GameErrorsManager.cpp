/*
 * Routes error and exception log lines into a bounded list that belongs to the constructing
 * thread. The listener appends directly when called on that thread; on another it posts a
 * completion that appends later. Both paths reach the manager through a shared block, whose owner
 * pointer the destructor clears, so a completion that runs afterwards finds null and does nothing.
 */
#include "core/services/GameErrorsManager.h"

#include "engine/Runtime.h"
#include "engine/Workers.h"

namespace game {

GameErrorsManager::GameErrorsManager(engine::WorkerPool* mainThreadPost)
    : m_mainThread(std::this_thread::get_id()) {
    if (mainThreadPost == nullptr) {
        if (engine::Runtime* runtime = engine::Runtime::Current()) {
            mainThreadPost = &runtime->Workers();
        }
    }
    m_shared->post = mainThreadPost;
    m_shared->owner = this;
    // The platform log calls listeners on whatever thread logged. Lines of the main thread join
    // the list at once; others are posted to the main thread, never dropped.
    m_listener = engine::Log::AddListener([shared = m_shared, mainThread = m_mainThread](
                                              const engine::LogMessage& line) {
        const LogType type = ToLogType(line.severity);
        if (std::this_thread::get_id() == mainThread) {
            if (shared->owner != nullptr) {
                shared->owner->OnLogMessage(line.message, line.stackTrace, type);
            }
            return;
        }
        if (type != LogType::Error && type != LogType::Exception) {
            return;
        }
        // Held across the Run call, so the destructor can't clear the pool pointer between the
        // null check and its use.
        std::lock_guard lock(shared->mutex);
        if (shared->post == nullptr) {
            return;
        }
        // The job is empty because only its completion, on the main thread, may touch the list.
        // The line is captured by value, since the listener's reference need not outlast this
        // call.
        shared->post->Run([](const engine::CancelToken&) {},
                          [shared, line, type](engine::JobStatus) {
                              if (shared->owner != nullptr) {
                                  shared->owner->OnLogMessage(line.message, line.stackTrace, type);
                              }
                          });
    });
}

GameErrorsManager::~GameErrorsManager() {
    engine::Log::RemoveListener(m_listener);
    std::lock_guard lock(m_shared->mutex);
    m_shared->post = nullptr;
    m_shared->owner = nullptr;
}

void GameErrorsManager::OnLogMessage(const std::string& message, const std::string& stackTrace,
                                     LogType type) {
    if (type == LogType::Error || type == LogType::Exception) {
        // Erasing the front shifts every later record, so an index or reference taken from
        // Records() earlier no longer names the same record.
        if (m_records.size() == MaxRecords) {
            m_records.erase(m_records.begin());
            ++m_dropped;
        }
        m_records.emplace_back(type, message, stackTrace);
    }
}

LogType GameErrorsManager::ToLogType(engine::LogSeverity severity) {
    switch (severity) {
        case engine::LogSeverity::Error:
            return LogType::Error;
        case engine::LogSeverity::Exception:
            return LogType::Exception;
        case engine::LogSeverity::Warning:
            return LogType::Warning;
        case engine::LogSeverity::Info:
            break;
    }
    return LogType::Log;
}

}  // namespace game
