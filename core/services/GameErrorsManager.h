#pragma once

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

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

// Collects the errors the game logs on its main thread (the thread that built it), oldest
// first, for the in-game errors viewer. Errors logged before it exists are not in the list. It
// keeps the newest MaxRecords, so a run that logs an error every frame stays bounded, and counts
// the older ones it dropped.
class GameErrorsManager {
public:
    static constexpr std::size_t MaxRecords = 200;

    GameErrorsManager();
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
    std::vector<LogRecord> m_records;
    std::size_t m_dropped = 0;
    std::thread::id m_mainThread;
    engine::Log::ListenerId m_listener = 0;
};

}  // namespace game
