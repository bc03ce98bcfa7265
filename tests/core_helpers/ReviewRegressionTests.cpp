#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/events/GameEvents.h"

using namespace game;

namespace {

class JournalListener : public engine::Trackable,
                        public IGameEventListener,
                        public IBroadcastListener {
public:
    JournalListener(std::vector<std::string>& journal, std::string tag)
        : m_journal(journal), m_tag(std::move(tag)) {}
    void OnGameEvent(const GameEventMessage&) override { m_journal.push_back(m_tag); }
    void OnBroadcast(IEventBroadcaster*, std::string_view, const EventPayload&) override {
        m_journal.push_back(m_tag);
    }

private:
    std::vector<std::string>& m_journal;
    std::string m_tag;
};

// Storage in which a listener is destroyed and a new one is built at the same address, as the
// allocator does with objects of one size.
struct ReusedSlot {
    alignas(JournalListener) unsigned char bytes[sizeof(JournalListener)];
    JournalListener* Build(std::vector<std::string>& journal, const std::string& tag) {
        return new (bytes) JournalListener(journal, tag);
    }
};

constexpr GameEventChannel kChannel = GameEventChannel::SaveGame;

// A listener destroyed without unsubscribing leaves its slot until a dispatch passes it; a new
// listener at the same address must still be subscribed.
TEST(ListenerAddressReuse, BusTakesANewListenerAtADestroyedOnesAddress) {
    std::vector<std::string> journal;
    GameEventsManager bus;
    ReusedSlot slot;
    JournalListener* first = slot.Build(journal, "first");
    bus.Subscribe(kChannel, first);
    first->~JournalListener();
    JournalListener* second = slot.Build(journal, "second");
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    bus.Subscribe(kChannel, second);

    bus.Dispatch(kChannel, GameEventMessage(kChannel, "SaveGameSync"));
    EXPECT_EQ(journal, std::vector<std::string>{"second"});
    second->~JournalListener();
}

TEST(ListenerAddressReuse, BroadcasterTakesANewListenerAtADestroyedOnesAddress) {
    std::vector<std::string> journal;
    ModelViewEventBroadcaster broadcaster;
    ReusedSlot slot;
    JournalListener* first = slot.Build(journal, "first");
    broadcaster.AddListener(first);
    first->~JournalListener();
    JournalListener* second = slot.Build(journal, "second");
    broadcaster.AddListener(second);

    broadcaster.Broadcast("on_manual_update", EventPayload(0.5f));
    EXPECT_EQ(journal, std::vector<std::string>{"second"});
    second->~JournalListener();
}

}  // namespace
