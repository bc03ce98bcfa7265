#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace engine {

// One named parameter of an analytics event: a text or a number.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
};

enum class AnalyticsDependencyStatus { Available, Unavailable };

// An analytics service client.
class IAnalyticsClient {
public:
    virtual ~IAnalyticsClient() = default;
    // Checks (and where it can, repairs) what the client needs, off the calling thread; done is
    // called once, on any thread, before the client is destroyed.
    virtual void CheckAndFixDependenciesAsync(
        std::function<void(AnalyticsDependencyStatus)> done) = 0;
    // Thread-safe. Events are only recorded while collection is on.
    virtual void SetCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(std::string_view name,
                          const std::vector<AnalyticsParameter>& parameters) = 0;
};

// Writes each event as one JSON line to "analytics.jsonl" in the private folder:
// {"event": name, "parameters": {name: value, ...}}. Its check makes sure the folder exists.
class FileAnalyticsClient : public IAnalyticsClient {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit FileAnalyticsClient(std::filesystem::path privateFolder);
    // Waits for a running check.
    ~FileAnalyticsClient() override;
    FileAnalyticsClient(const FileAnalyticsClient&) = delete;
    FileAnalyticsClient& operator=(const FileAnalyticsClient&) = delete;

    void CheckAndFixDependenciesAsync(std::function<void(AnalyticsDependencyStatus)> done) override;
    void SetCollectionEnabled(bool enabled) override { m_collecting = enabled; }
    void LogEvent(std::string_view name,
                  const std::vector<AnalyticsParameter>& parameters) override;

    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    std::atomic<bool> m_collecting{false};
    std::mutex m_writeMutex;
    std::thread m_check;
};

}  // namespace engine
