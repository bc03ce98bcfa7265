#pragma once

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Analytics.h"

namespace game {

using AnalyticsParameter = engine::AnalyticsParameter;

// The game's only way to the analytics client. Initialize starts the client's check once; events
// are forwarded only after the check has reported every dependency available, and dropped before
// that or after a failed check (nothing is queued, nothing is reported).
class AnalyticsManager {
public:
    static AnalyticsManager& Instance();

    // The client to use; the manager shares its ownership.
    void SetClient(std::shared_ptr<engine::IAnalyticsClient> client);
    // Starts the check and returns at once; its completion may arrive on another thread.
    void Initialize();
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);

    // Whether the current runtime's manager forwards events.
    static bool IsEnabled();

private:
    // Set by the check of the current client; a new client gets a new flag, so a late answer
    // about an earlier client changes nothing.
    std::shared_ptr<std::atomic<bool>> m_enabled = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<engine::IAnalyticsClient> m_client;
};

}  // namespace game
