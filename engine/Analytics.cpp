/*
 * Records analytics events as lines appended to a file, and checks on a thread of its own that the
 * target folder is there. Collection starts off, so events are dropped until it is switched on.
 */
#include "engine/Analytics.h"

#include <fstream>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Storage.h"

namespace engine {

FileAnalyticsClient::FileAnalyticsClient(std::filesystem::path privateFolder)
    : m_folder(std::move(privateFolder)), m_file(m_folder / kFileName) {}

FileAnalyticsClient::~FileAnalyticsClient() {
    if (m_check.joinable()) {
        m_check.join();
    }
}

void FileAnalyticsClient::CheckAndFixDependenciesAsync(
    std::function<void(AnalyticsDependencyStatus)> done) {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier check is
    // waited for first.
    if (m_check.joinable()) {
        m_check.join();
    }
    m_check = std::thread([this, done = std::move(done)] {
        const bool ready = !m_folder.empty() && Files::EnsureDirectory(m_folder);
        if (done) {
            done(ready ? AnalyticsDependencyStatus::Available
                       : AnalyticsDependencyStatus::Unavailable);
        }
    });
}

void FileAnalyticsClient::LogEvent(std::string_view name,
                                   const std::vector<AnalyticsParameter>& parameters) {
    if (!m_collecting) {
        return;
    }
    Json line = {{"event", std::string(name)}, {"parameters", Json::object()}};
    for (const AnalyticsParameter& parameter : parameters) {
        std::visit([&](const auto& value) { line["parameters"][parameter.name] = value; },
                   parameter.value);
    }
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    // The line is built before the lock is taken; the lock keeps lines from different threads from
    // mixing.
    std::lock_guard lock(m_writeMutex);
    std::ofstream out(m_file, std::ios::app | std::ios::binary);
    out << text;
    if (!out) {
        Log::Warning("Can't write to file! " + m_file.string());
    }
}

}  // namespace engine
