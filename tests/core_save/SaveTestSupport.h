#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/Log.h"

namespace game::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("core_save_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Collects warnings and errors while alive and keeps the console quiet.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetSinkEnabled(false);
        m_id = engine::Log::AddListener([this](const engine::LogMessage& message) {
            if (message.severity != engine::LogSeverity::Info) {
                std::lock_guard lock(m_mutex);
                m_messages.push_back(message.message);
            }
        });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(m_id);
        engine::Log::SetSinkEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    bool Contains(const std::string& part) const {
        for (const std::string& message : Messages()) {
            if (message.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
    }

private:
    engine::Log::ListenerId m_id = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

}  // namespace game::testing
