#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/events/WeakListenerList.h"
#include "engine/Handle.h"

namespace game {

// The channels of the game event bus.
enum class GameEventChannel : std::int32_t {
    ItemHolderSelected = 0,
    SaveGame = 1,
    PlayerEvents = 2,
    InventoryEvents = 3,
    ItemSlotSelected = 4,
    FurnitureUpdateEvents = 5,
    WallFurnitureUpdateEvents = 6,
    CeilingItemUpdateEvents = 7,
    InteriorPlacerUpdateEvents = 8,
    SurfacePlacingUpdateEvents = 9,
    BackyardItemUpdateEvents = 10,
    CustomItemControllerEvents = 11,
    HouseEvents = 12,
    MoneyEvents = 13,
    LevelStateEvents = 14,
    PlayerWorkEvents = 15,
    PetsEvents = 16,
    LightingEvents = 17,
};

// The kinds of UI event.
enum class UiEventType : std::int32_t {
    UiButtonClicked = 0,
    UiButtonPressed = 1,
    ShowUiView = 2,
    ShowNotification = 3,
    ShowCenterHint = 4,
    ButtonColorStateChange = 5,
    ShowLogText = 6,
    UiModeChange = 7,
    PlayerCameraRotationChange = 8,
    ScreenJoystickMove = 9,
    InteractWithObject = 10,
    UiTouchWidgetDrag = 11,
};

// The untyped payload of an event: empty, a number (int, float, bool), a std::string, or an
// object. Objects travel as plain pointers (T*) that are valid while the dispatch runs; a
// listener that keeps one makes its own engine::Handle<T>. Read it with EventPayloadAs<T>.
using EventPayload = std::any;

// The payload as T when it holds exactly a T, else nullptr.
template <class T>
const T* EventPayloadAs(const EventPayload& payload) {
    return std::any_cast<T>(&payload);
}

// A message of the game event bus. Typed messages derive from it and set their channel in their
// constructor; handlers test for them with dynamic_cast.
class GameEventMessage {
public:
    GameEventMessage() = default;
    GameEventMessage(GameEventChannel channel, std::optional<std::string> name,
                     EventPayload payload = {})
        : MessageType(channel), MessageName(std::move(name)), CustomData(std::move(payload)) {}
    virtual ~GameEventMessage() = default;
    GameEventMessage(const GameEventMessage&) = default;
    GameEventMessage& operator=(const GameEventMessage&) = default;

    // True when the message has a name and it equals name.
    bool Is(std::string_view name) const { return MessageName && *MessageName == name; }

    GameEventChannel MessageType = GameEventChannel::ItemHolderSelected;
    std::optional<std::string> MessageName;  // Typed messages of some channels carry none.
    EventPayload CustomData;
};

// A message of the UI event bus.
class UiEventMessage {
public:
    UiEventMessage() = default;
    UiEventMessage(UiEventType type, std::optional<std::string> name, EventPayload payload = {})
        : MessageType(type), MessageName(std::move(name)), CustomData(std::move(payload)) {}
    virtual ~UiEventMessage() = default;
    UiEventMessage(const UiEventMessage&) = default;
    UiEventMessage& operator=(const UiEventMessage&) = default;

    bool Is(std::string_view name) const { return MessageName && *MessageName == name; }

    UiEventType MessageType = UiEventType::UiButtonClicked;
    std::optional<std::string> MessageName;
    EventPayload CustomData;
};

// Listeners are held weakly, so every implementer must also derive from engine::Trackable
// (components do; a plain model object derives from engine::Trackable itself). A listener that
// is not trackable is refused with an error.
class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnGameEvent(const GameEventMessage& message) = 0;
};

class IUiEventListener {
public:
    virtual ~IUiEventListener() = default;
    virtual void OnUiEvent(const UiEventMessage& message) = 0;
};

// A synchronous publish/subscribe bus: per key, a list of weakly held listeners.
//
// Dispatch calls the listeners present when it starts, the most recently subscribed first.
// A listener unsubscribed during a dispatch before its turn is not called; one subscribed during
// a dispatch is not called by it; a destroyed listener is skipped and dropped. Handlers may
// subscribe, unsubscribe and dispatch again, also on the same key.
template <class Key, class Listener, class Message, void (Listener::*Handler)(const Message&)>
class EventBus {
public:
    // Appends the listener to the key's list unless it is already there.
    void Subscribe(Key key, Listener* listener);
    // Takes the listener out; during a dispatch of that key its slot goes when the dispatch ends.
    void Unsubscribe(Key key, const Listener* listener) {
        if (auto found = m_lists.find(key); found != m_lists.end()) {
            found->second.Remove(listener);
        }
    }
    void Dispatch(Key key, const Message& message) {
        if (auto found = m_lists.find(key); found != m_lists.end()) {
            found->second.ForEachLastToFirst(
                [&message](Listener& listener) { (listener.*Handler)(message); });
        }
    }
    // Takes out removed and destroyed listeners of every list not being dispatched on.
    void PruneAll() {
        for (auto& [key, list] : m_lists) {
            list.Prune();
        }
    }

    bool HasList(Key key) const { return m_lists.contains(key); }
    // Slots of the key's list, empty ones included (0 without a list).
    std::size_t SlotCount(Key key) const {
        auto found = m_lists.find(key);
        return found == m_lists.end() ? 0 : found->second.SlotCount();
    }

private:
    std::map<Key, WeakListenerList<Listener>> m_lists;  // Nodes stay put while lists are added.
};

// Logs the refusal of a listener that can't be held weakly.
void LogUntrackableListener();

template <class Key, class Listener, class Message, void (Listener::*Handler)(const Message&)>
void EventBus<Key, Listener, Message, Handler>::Subscribe(Key key, Listener* listener) {
    if (listener == nullptr) {
        return;
    }
    if (!m_lists[key].Add(listener)) {
        LogUntrackableListener();
    }
}

// The game event bus, one per runtime.
class GameEventsManager : public EventBus<GameEventChannel, IGameEventListener, GameEventMessage,
                                          &IGameEventListener::OnGameEvent> {
public:
    // The current runtime's bus, created on first use and kept for the runtime's life.
    static GameEventsManager& Instance();
};

// The UI event bus, one per runtime.
class UiEventsManager
    : public EventBus<UiEventType, IUiEventListener, UiEventMessage, &IUiEventListener::OnUiEvent> {
public:
    static UiEventsManager& Instance();
};

class IBroadcastListener;

// A model's own channel to its observers.
class IEventBroadcaster {
public:
    virtual ~IEventBroadcaster() = default;
    virtual void AddListener(IBroadcastListener* listener) = 0;
    virtual void RemoveListener(const IBroadcastListener* listener) = 0;
    // sender nullptr: the broadcaster itself is passed as the sender.
    virtual void Broadcast(std::string_view name, const EventPayload& data,
                           IEventBroadcaster* sender = nullptr) = 0;
};

// Implementers must derive from engine::Trackable, as for the buses.
class IBroadcastListener {
public:
    virtual ~IBroadcastListener() = default;
    virtual void OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                             const EventPayload& data) = 0;
};

// Broadcasts to its listeners from the last added to the first, with the same rules as the
// buses: removal during a broadcast only empties the slot, additions wait for the next one.
class ModelViewEventBroadcaster : public IEventBroadcaster {
public:
    void AddListener(IBroadcastListener* listener) override;
    void RemoveListener(const IBroadcastListener* listener) override {
        m_listeners.Remove(listener);
    }
    void Broadcast(std::string_view name, const EventPayload& data,
                   IEventBroadcaster* sender = nullptr) override;

    std::size_t SlotCount() const { return m_listeners.SlotCount(); }

private:
    WeakListenerList<IBroadcastListener> m_listeners;
};

}  // namespace game
