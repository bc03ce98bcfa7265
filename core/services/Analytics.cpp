#include "core/services/Analytics.h"

#include "engine/Services.h"

namespace game {

AnalyticsManager& AnalyticsManager::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("AnalyticsManager")
        .GetOrCreate<AnalyticsManager>();
}

void AnalyticsManager::SetClient(std::shared_ptr<engine::IAnalyticsClient> client) {
    s_enabled = false;
    m_client = std::move(client);
}

void AnalyticsManager::Initialize() {
    if (!m_client) {
        return;
    }
    // The client calls back before it is destroyed, so the raw pointer is valid in the callback.
    engine::IAnalyticsClient* client = m_client.get();
    client->CheckAndFixDependenciesAsync([client](engine::AnalyticsDependencyStatus status) {
        const bool available = status == engine::AnalyticsDependencyStatus::Available;
        s_enabled = available;
        if (available) {
            client->SetCollectionEnabled(true);
        }
    });
}

void AnalyticsManager::LogEvent(std::string_view name,
                                const std::vector<AnalyticsParameter>& parameters) {
    if (s_enabled && m_client) {
        m_client->LogEvent(name, parameters);
    }
}

}  // namespace game
