/*
 * Fetches the two event buses from the current runtime's service registry and runs a model's own
 * broadcasts. Both the buses and the broadcaster report a refused listener through the same log
 * function.
 */
#include "core/events/GameEvents.h"

#include "engine/Log.h"
#include "engine/Services.h"

namespace game {

void LogUntrackableListener() {
    engine::Log::Error("Event listener is not trackable and can't be subscribed");
}

GameEventsManager& GameEventsManager::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("GameEventsManager")
        .GetOrCreate<GameEventsManager>();
}

UiEventsManager& UiEventsManager::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("UiEventsManager")
        .GetOrCreate<UiEventsManager>();
}

void ModelViewEventBroadcaster::AddListener(IBroadcastListener* listener) {
    // Null is ignored silently; adding a listener twice succeeds without a second slot, so only an
    // untrackable one is logged.
    if (listener != nullptr && !m_listeners.Add(listener)) {
        LogUntrackableListener();
    }
}

void ModelViewEventBroadcaster::Broadcast(std::string_view name, const EventPayload& data,
                                          IEventBroadcaster* sender) {
    // Lets a wrapper pass itself as the sender.
    IEventBroadcaster* from = sender != nullptr ? sender : this;
    m_listeners.ForEachLastToFirst(
        [&](IBroadcastListener& listener) { listener.OnBroadcast(from, name, data); });
}

}  // namespace game
