#include "core/services/GameErrorsManager.h"

namespace game {

GameErrorsManager::GameErrorsManager() : m_mainThread(std::this_thread::get_id()) {
    // The platform log calls listeners on whatever thread logged; the list belongs to the main
    // thread, so lines of other threads are left out.
    // The thread id is captured by value: a line of another thread never touches this object.
    m_listener =
        engine::Log::AddListener([this, mainThread = m_mainThread](const engine::LogMessage& line) {
            if (std::this_thread::get_id() == mainThread) {
                OnLogMessage(line.message, line.stackTrace, ToLogType(line.severity));
            }
        });
}

GameErrorsManager::~GameErrorsManager() {
    engine::Log::RemoveListener(m_listener);
}

void GameErrorsManager::OnLogMessage(const std::string& message, const std::string& stackTrace,
                                     LogType type) {
    if (type == LogType::Error || type == LogType::Exception) {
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
        case engine::LogSeverity::Warning:
            return LogType::Warning;
        case engine::LogSeverity::Info:
            break;
    }
    return LogType::Log;
}

}  // namespace game
