#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace test_support {

// Collects what is logged while it lives, from any thread, and keeps the console quiet.
// Messages below `floor` are not kept. Every reader takes a copy under the lock, so a worker
// may log while the test reads.
class LogCapture {
public:
    explicit LogCapture(engine::LogSeverity floor = engine::LogSeverity::Info) : m_floor(floor) {
        engine::Log::SetSinkEnabled(false);
        m_id = engine::Log::AddListener([this](const engine::LogMessage& message) {
            if (message.severity >= m_floor) {
                const std::lock_guard lock(m_mutex);
                m_messages.push_back(message);
            }
        });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(m_id);
        engine::Log::SetSinkEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<engine::LogMessage> Entries() const {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // The texts of every kept message, in order.
    std::vector<std::string> Messages() const { return TextsOf(nullptr); }
    std::vector<std::string> ErrorMessages() const {
        const engine::LogSeverity error = engine::LogSeverity::Error;
        return TextsOf(&error);
    }
    std::size_t Count() const { return Entries().size(); }
    int ErrorCount() const { return static_cast<int>(ErrorMessages().size()); }

    // Whether a kept message (an error, for ContainsError) holds the text.
    bool Contains(std::string_view part) const { return AnyHolds(Messages(), part); }
    bool ContainsError(std::string_view part) const { return AnyHolds(ErrorMessages(), part); }
    // How many messages of that severity read exactly so.
    int Count(engine::LogSeverity severity, std::string_view text) const {
        const auto entries = Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const auto& m) {
            return m.severity == severity && m.message == text;
        }));
    }
    int Errors(std::string_view text) const { return Count(engine::LogSeverity::Error, text); }
    int Warnings(std::string_view text) const { return Count(engine::LogSeverity::Warning, text); }

    void Clear() {
        const std::lock_guard lock(m_mutex);
        m_messages.clear();
    }

private:
    std::vector<std::string> TextsOf(const engine::LogSeverity* severity) const {
        std::vector<std::string> texts;
        for (const engine::LogMessage& message : Entries()) {
            if (severity == nullptr || message.severity == *severity) {
                texts.push_back(message.message);
            }
        }
        return texts;
    }
    static bool AnyHolds(const std::vector<std::string>& texts, std::string_view part) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(part) != std::string::npos;
        });
    }

    const engine::LogSeverity m_floor;
    mutable std::mutex m_mutex;
    std::vector<engine::LogMessage> m_messages;
    engine::Log::ListenerId m_id = 0;
};

}  // namespace test_support
