/*
 * Gates event logging behind a flag that the client's dependency check sets. SetClient must come
 * before Initialize, which does nothing without a client. The check's callback stores its result
 * in the flag, which LogEvent and IsEnabled read. Replacing the client closes the gate until
 * Initialize runs again.
 */
#include "core/services/Analytics.h"

#include "engine/Services.h"

namespace game {

AnalyticsManager& AnalyticsManager::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("AnalyticsManager")
        .GetOrCreate<AnalyticsManager>();
}

bool AnalyticsManager::IsEnabled() {
    const AnalyticsManager* manager = engine::CurrentService<AnalyticsManager>();
    return manager != nullptr && manager->m_enabled->load();
}

void AnalyticsManager::SetClient(std::shared_ptr<engine::IAnalyticsClient> client) {
    m_enabled = std::make_shared<std::atomic<bool>>(false);
    m_client = std::move(client);
}

void AnalyticsManager::Initialize() {
    if (!m_client) {
        return;
    }
    // The client calls back before it is destroyed, so the raw pointer is valid in the callback.
    engine::IAnalyticsClient* client = m_client.get();
    // The flag is captured as a shared pointer, so the callback can still store its answer after
    // SetClient has swapped m_enabled.
    client->CheckAndFixDependenciesAsync(
        [client, enabled = m_enabled](engine::AnalyticsDependencyStatus status) {
            const bool available = status == engine::AnalyticsDependencyStatus::Available;
            *enabled = available;
            if (available) {
                client->SetCollectionEnabled(true);
            }
        });
}

void AnalyticsManager::LogEvent(std::string_view name,
                                const std::vector<AnalyticsParameter>& parameters) {
    if (m_enabled->load() && m_client) {
        m_client->LogEvent(name, parameters);
    }
}

}  // namespace game
