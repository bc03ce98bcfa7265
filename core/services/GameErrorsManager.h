#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace engine {
class WorkerPool;
}

namespace game {

// Severity of a log line, as the errors log records it.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct LogRecord {
    LogRecord(LogType type, std::string message, std::string stackTrace)
        : Type(type), Message(std::move(message)), StackTrace(std::move(stackTrace)) {}

    LogType Type;
    std::string Message;
    std::string StackTrace;
};

// Collects every error and exception the game logs, oldest first, for the in-game errors viewer.
// The list belongs to the main thread (the thread that built it): a line logged on another
// thread is posted to the main thread through the workers' completions and joins the list in a
// later frame. Errors logged before it exists are not in the list. It keeps the newest
// MaxRecords, so a run that logs an error every frame stays bounded, and counts the older ones
// it dropped.
class GameErrorsManager {
public:
    static constexpr std::size_t MaxRecords = 200;

    // mainThreadPost: whose completions the main thread drains; the current runtime's workers
    // when not given. Without one, lines of other threads are not kept.
    explicit GameErrorsManager(engine::WorkerPool* mainThreadPost = nullptr);
    ~GameErrorsManager();
    GameErrorsManager(const GameErrorsManager&) = delete;
    GameErrorsManager& operator=(const GameErrorsManager&) = delete;

    // Keeps errors and exceptions; other types are ignored.
    void OnLogMessage(const std::string& message, const std::string& stackTrace, LogType type);

    const std::vector<LogRecord>& Records() const { return m_records; }
    std::size_t Count() const { return m_records.size(); }
    const LogRecord& At(std::size_t index) const { return m_records.at(index); }
    // Records dropped to keep the list at MaxRecords.
    std::size_t DroppedCount() const { return m_dropped; }

    static LogType ToLogType(engine::LogSeverity severity);

private:
    // Shared with the log listener, which may run on any thread after this manager is gone.
    struct Shared {
        std::mutex mutex;
        engine::WorkerPool* post = nullptr;  // Reset when the manager goes.
        GameErrorsManager* owner = nullptr;  // Touched on the main thread only.
    };

    std::vector<LogRecord> m_records;
    std::size_t m_dropped = 0;
    std::thread::id m_mainThread;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    engine::Log::ListenerId m_listener = 0;
};

}  // namespace game
