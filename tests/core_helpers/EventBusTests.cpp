/*
 * Exercises delivery order, slot bookkeeping and listener lifetime for the channel bus, the UI bus
 * and the model-view broadcaster. Fixture listeners append their tag to one shared journal and
 * then run an optional action, so a test can change subscriptions from inside a delivery and read
 * the resulting call order afterwards. Delivery runs from the newest slot to the oldest, so
 * expected journals read backwards from the order of subscription. SlotCount is checked beside the
 * journal because an emptied slot can stay in the list until a running dispatch ends. The
 * address-reuse tests build their listeners in raw storage and destroy them by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/events/EventMessages.h"
#include "core/events/GameEvents.h"
#include "engine/Log.h"

using namespace game;

namespace {

// A listener of all three kinds that writes its tag into a shared journal and then runs an
// optional action.
class Listener : public engine::Trackable,
                 public IGameEventListener,
                 public IUiEventListener,
                 public IBroadcastListener {
public:
    Listener(std::vector<std::string>& journal, std::string tag)
        : m_journal(journal), m_tag(std::move(tag)) {}

    // Runs after the tag is written. Replace it between dispatches, not from inside its own call,
    // since assigning to a std::function destroys the target that is still executing.
    std::function<void()> action;
    // Points at the dispatched message without owning it. After the fixture's Dispatch() it
    // dangles, because that message is a temporary; tests that read it later keep the message in a
    // local.
    const GameEventMessage* lastGame = nullptr;

    void OnGameEvent(const GameEventMessage& message) override {
        // Stored before Note() so that an action can already inspect the message being delivered.
        lastGame = &message;
        Note();
    }
    void OnUiEvent(const UiEventMessage&) override { Note(); }
    void OnBroadcast(IEventBroadcaster*, std::string_view, const EventPayload&) override { Note(); }
    // A destroyed component: its handles read empty while its memory still exists.
    void Kill() { MarkDead(); }

private:
    void Note() {
        // The tag goes in before the action runs, so calls made by a nested dispatch appear after
        // the outer call that caused them.
        m_journal.push_back(m_tag);
        if (action) {
            action();
        }
    }
    // A reference, so the journal has to outlive the listener; the fixture declares its journal
    // first for this reason to hold.
    std::vector<std::string>& m_journal;
    std::string m_tag;
};

// Members are destroyed in reverse order: the bus goes while the listeners still exist, and the
// journal goes last, after the listeners that refer to it.
class EventBusTest : public ::testing::Test {
protected:
    Listener& Make(const std::string& tag) {
        // Each listener has its own heap object, so the returned reference survives growth of the
        // vector. Positions follow the order of the Make() calls, which tests rely on when they
        // free a listener by index.
        listeners.push_back(std::make_unique<Listener>(journal, tag));
        return *listeners.back();
    }
    // The order of the list becomes the slot order, so the last one named is the first one called.
    void Subscribe(std::initializer_list<Listener*> list) {
        for (Listener* listener : list) {
            bus.Subscribe(kChannel, listener);
        }
    }
    // The temporary message lives until the bus returns, which covers nested dispatches as well.
    void Dispatch() { bus.Dispatch(kChannel, GameEventMessage(kChannel, "SaveGameSync")); }

    static constexpr GameEventChannel kChannel = GameEventChannel::SaveGame;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<Listener>> listeners;
    GameEventsManager bus;
};

using Strings = std::vector<std::string>;

// The second subscription of A must change nothing: the slots stay A, B, C and the walk gives C,
// B, A. Had A moved to the end, the count would still be 3 but the journal would start with A, so
// both checks are needed.
TEST_F(EventBusTest, CallsLastSubscribedFirstAndIgnoresDoubleSubscription) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Listener& c = Make("C");
    Subscribe({&a, &b, &c, &a});
    Dispatch();
    EXPECT_EQ(journal, (Strings{"C", "B", "A"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 3u);
}

// Neither a dispatch to a channel without subscribers nor an unsubscribe of null may create the
// channel's list as a side effect.
TEST_F(EventBusTest, DispatchWithoutListenersCreatesNoList) {
    Dispatch();
    bus.Unsubscribe(kChannel, nullptr);
    EXPECT_FALSE(bus.HasList(kChannel));
}

TEST_F(EventBusTest, ListenerUnsubscribingItselfIsCalledOnceAndItsSlotGoesWhenTheDispatchEnds) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Subscribe({&a, &b});
    // B sits in the last slot and runs first. Unsubscribing empties its slot but leaves the count
    // at 2, so A keeps its position under the running walk; the slot is taken out when the
    // dispatch ends.
    b.action = [&] {
        bus.Unsubscribe(kChannel, &b);
        EXPECT_EQ(bus.SlotCount(kChannel), 2u);  // Kept while the dispatch runs.
    };
    Dispatch();
    EXPECT_EQ(bus.SlotCount(kChannel), 1u);
    Dispatch();
    // The journal is not cleared between dispatches: B, A come from the first and the final A from
    // the second.
    EXPECT_EQ(journal, (Strings{"B", "A", "A"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 1u);
}

TEST_F(EventBusTest, ListenerUnsubscribedBeforeItsTurnIsNotCalled) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Subscribe({&a, &b});
    // B runs before A, so A's slot is already empty when the walk gets to it.
    b.action = [&] { bus.Unsubscribe(kChannel, &a); };
    Dispatch();
    EXPECT_EQ(journal, (Strings{"B"}));
}

// L is appended behind A while the walk is at A and moving towards the front, so it is not
// visited. The next dispatch starts at L, which gives A, then L, A.
TEST_F(EventBusTest, ListenerSubscribedDuringDispatchWaitsForTheNextOne) {
    Listener& a = Make("A");
    Listener& late = Make("L");
    Subscribe({&a});
    a.action = [&] { bus.Subscribe(kChannel, &late); };
    Dispatch();
    EXPECT_EQ(journal, (Strings{"A"}));
    // Cleared between dispatches, so the second one runs with an unchanged subscription list.
    a.action = nullptr;
    Dispatch();
    EXPECT_EQ(journal, (Strings{"A", "L", "A"}));
}

// A gives up its first slot and gets a new one behind B, so it is now called first. The count of 2
// after the dispatch shows that the emptied slot is gone as well.
TEST_F(EventBusTest, ResubscribingMovesTheListenerToTheEnd) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Subscribe({&a, &b});
    bus.Unsubscribe(kChannel, &a);
    bus.Subscribe(kChannel, &a);
    Dispatch();
    EXPECT_EQ(journal, (Strings{"A", "B"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 2u);
}

TEST_F(EventBusTest, DestroyedListenerIsSkippedAndDroppedOnTheGameBus) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Subscribe({&a, &b});
    // First half: the object is marked dead but its memory is still there, so a bus that looked at
    // the pointer alone would still call B.
    b.Kill();
    Dispatch();
    EXPECT_EQ(journal, (Strings{"A"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 1u);

    // Second half: A's memory is really released, and the bus has to notice that without touching
    // the object. From here the reference a must not be used.
    listeners.front().reset();  // Freed outright.
    Dispatch();
    EXPECT_EQ(journal, (Strings{"A"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 0u);
}

// The same rule for the other manager: B is skipped, A is called, and B's slot is gone after the
// dispatch.
TEST_F(EventBusTest, DestroyedListenerIsNotCalledOnTheUiBusEither) {
    UiEventsManager ui;
    Listener& a = Make("A");
    Listener& b = Make("B");
    ui.Subscribe(UiEventType::UiButtonClicked, &a);
    ui.Subscribe(UiEventType::UiButtonClicked, &b);
    b.Kill();
    ui.Dispatch(UiEventType::UiButtonClicked,
                UiEventMessage(UiEventType::UiButtonClicked, "JumpButtonClicked"));
    EXPECT_EQ(journal, (Strings{"A"}));
    EXPECT_EQ(ui.SlotCount(UiEventType::UiButtonClicked), 1u);
}

// A nested dispatch on the same channel that could prune slots below the outer walk's position
// (here: the outer walk's next listeners were unsubscribed) must neither skip, repeat nor run
// past the end of the list.
TEST_F(EventBusTest, NestedDispatchOnTheSameChannelKeepsTheOuterWalkInBounds) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Listener& c = Make("C");
    Listener& d = Make("D");
    Subscribe({&a, &b, &c, &d});
    int depth = 0;
    // Slots are A, B, C, D. The outer walk calls D, which empties B and C and dispatches again:
    // the inner walk calls D and A, then the outer one passes the two empty slots and calls A. If
    // the inner dispatch shrank the list to A, D, the outer walk's next position, index 2, would
    // lie past its end.
    d.action = [&] {
        // Lets the outer call alone start a nested dispatch; without the counter D would recurse
        // without end.
        if (depth++ == 0) {
            bus.Unsubscribe(kChannel, &b);
            bus.Unsubscribe(kChannel, &c);
            Dispatch();
        }
    };
    Dispatch();
    EXPECT_EQ(journal, (Strings{"D", "D", "A", "A"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 2u);
}

TEST_F(EventBusTest, ListenerDestroyingLaterListenersDuringDispatch) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Listener& c = Make("C");
    Subscribe({&a, &b, &c});
    // C runs first and frees A and B, which are still ahead in the walk. Indexes 0 and 1 match the
    // first two Make() calls; a and b dangle afterwards. C's slot alone remains.
    c.action = [&] {
        listeners[0].reset();
        listeners[1].reset();
    };
    Dispatch();
    EXPECT_EQ(journal, (Strings{"C"}));
    EXPECT_EQ(bus.SlotCount(kChannel), 1u);
}

TEST_F(EventBusTest, UntrackableListenerIsRefusedWithAnError) {
    // Implements the listener interface but does not derive from engine::Trackable, which the bus
    // needs to tell whether a listener is still alive.
    struct Plain : IGameEventListener {
        void OnGameEvent(const GameEventMessage&) override {}
    } plain;
    std::vector<std::string> errors;
    // Keeps the expected error out of the test output; log listeners still receive it.
    engine::Log::SetSinkEnabled(false);
    const auto id = engine::Log::AddListener([&](const engine::LogMessage& m) {
        if (m.severity == engine::LogSeverity::Error) {
            errors.push_back(m.message);
        }
    });
    bus.Subscribe(kChannel, &plain);
    // The callback captures the local errors vector by reference, so it has to be removed before
    // that vector goes out of scope.
    engine::Log::RemoveListener(id);
    engine::Log::SetSinkEnabled(true);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(bus.SlotCount(kChannel), 0u);
}

// A leaves an emptied slot and B a dead one. PruneAll takes both out without any dispatch, so
// three slots become one.
TEST_F(EventBusTest, PruneAllTakesOutEmptyAndDestroyedSlots) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Listener& c = Make("C");
    Subscribe({&a, &b, &c});
    bus.Unsubscribe(kChannel, &a);
    b.Kill();
    bus.PruneAll();
    EXPECT_EQ(bus.SlotCount(kChannel), 1u);
}

TEST_F(EventBusTest, TypedMessageWithoutNameReachesEveryListenerButMatchesNoName) {
    Listener& a = Make("A");
    bus.Subscribe(GameEventChannel::FurnitureUpdateEvents, &a);
    // Both flags start at the value that fails the test, so an action that is not run cannot pass
    // unnoticed.
    bool typed = false;
    bool named = true;
    a.action = [&] {
        // Works because the message travels by reference; a copy into the base type would lose the
        // derived part.
        typed = dynamic_cast<const FurnitureUpdateMessage*>(a.lastGame) != nullptr;
        // A missing name must differ from an empty one, so Is("") has to be false too.
        named = a.lastGame->MessageName.has_value() || a.lastGame->Is("");
    };
    const FurnitureUpdateMessage message(nullptr, FurnitureUpdateType::Moved);
    bus.Dispatch(GameEventChannel::FurnitureUpdateEvents, message);
    EXPECT_EQ(journal, (Strings{"A"}));
    EXPECT_TRUE(typed);
    EXPECT_FALSE(named);
    EXPECT_EQ(message.MessageType, GameEventChannel::FurnitureUpdateEvents);
}

// Each typed message goes out on its own channel: listeners of that channel get it, with its
// name and fields; listeners of other channels do not.
TEST_F(EventBusTest, TypedMessagesReachOnlyTheListenersOfTheirChannel) {
    Listener& inventory = Make("inventory");
    Listener& surfaces = Make("surfaces");
    bus.Subscribe(GameEventChannel::InventoryEvents, &inventory);
    bus.Subscribe(GameEventChannel::SurfacePlacingUpdateEvents, &surfaces);

    // The message sets its own MessageType, and the dispatches here take the channel from it
    // instead of repeating it.
    const MoveItemHolderSlotMessage move;
    bus.Dispatch(move.MessageType, move);
    const SurfacePlacingUpdateMessage update(nullptr, SurfacePlacingUpdateType::Updated);
    bus.Dispatch(update.MessageType, update);
    EXPECT_EQ(journal, (Strings{"inventory", "surfaces"}));
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(surfaces.lastGame, nullptr);
    const auto* received = dynamic_cast<const SurfacePlacingUpdateMessage*>(surfaces.lastGame);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->UpdateType, SurfacePlacingUpdateType::Updated);
    EXPECT_TRUE(move.Is("MoveItemHolderSlot"));

    UiEventsManager ui;
    Listener& buttons = Make("buttons");
    ui.Subscribe(UiEventType::UiButtonPressed, &buttons);
    const UiButtonPressedMessage pressed("UseButtonPressed", true);
    ui.Dispatch(pressed.MessageType, pressed);
    // Nobody is subscribed to this type, so the journal must stay as it was.
    ui.Dispatch(UiEventType::ShowUiView, ShowUiViewMessage("PlayerPdaPanel"));
    EXPECT_EQ(journal, (Strings{"inventory", "surfaces", "buttons"}));
    EXPECT_TRUE(pressed.Is("UseButtonPressed"));
    EXPECT_FALSE(ShowUiViewMessage("PlayerPdaPanel").MessageName.has_value());
}

// A payload stored as int is handed out as int alone. Asking for float gives null instead of
// converting 250, so readers must ask for the exact type and check the result.
TEST(EventPayloadTest, ReadsOnlyTheStoredType) {
    const GameEventMessage message(GameEventChannel::MoneyEvents, "money_changed", 250);
    ASSERT_NE(EventPayloadAs<int>(message.CustomData), nullptr);
    EXPECT_EQ(*EventPayloadAs<int>(message.CustomData), 250);
    EXPECT_EQ(EventPayloadAs<float>(message.CustomData), nullptr);
}

// Reuses the journal and Make() of the base fixture. The broadcaster is destroyed before the
// listeners it refers to.
class BroadcasterTest : public EventBusTest {
protected:
    ModelViewEventBroadcaster broadcaster;
};

TEST_F(BroadcasterTest, BroadcastsLastFirstWithItselfAsDefaultSender) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    broadcaster.AddListener(&a);
    broadcaster.AddListener(&b);
    broadcaster.AddListener(&a);
    broadcaster.Broadcast("TaskChanged", {});
    EXPECT_EQ(journal, (Strings{"B", "A"}));

    // Records the sender argument. Broadcast is called without a sender here, so the broadcaster
    // has to pass itself.
    struct SenderProbe : engine::Trackable, IBroadcastListener {
        IEventBroadcaster* sender = nullptr;
        void OnBroadcast(IEventBroadcaster* from, std::string_view, const EventPayload&) override {
            sender = from;
        }
    } probe;
    broadcaster.AddListener(&probe);
    broadcaster.Broadcast("on_manual_update", 0.016f);
    EXPECT_EQ(probe.sender, &broadcaster);
}

// Removing listeners during a broadcast must not shift the slots the broadcast still has to
// visit, nor leave it indexing past the end.
TEST_F(BroadcasterTest, RemovalDuringBroadcastKeepsTheWalkInBounds) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Listener& c = Make("C");
    broadcaster.AddListener(&a);
    broadcaster.AddListener(&b);
    broadcaster.AddListener(&c);
    // C runs first and removes itself and A. B must still be called next and A must not, giving C,
    // B; the second broadcast adds one more B.
    c.action = [&] {
        broadcaster.RemoveListener(&c);
        broadcaster.RemoveListener(&a);
    };
    broadcaster.Broadcast("OnItemChange", {});
    EXPECT_EQ(journal, (Strings{"C", "B"}));
    broadcaster.Broadcast("OnItemChange", {});
    EXPECT_EQ(journal, (Strings{"C", "B", "B"}));
    EXPECT_EQ(broadcaster.SlotCount(), 1u);
}

}  // namespace

namespace {

// A listener without an action, for tests that control construction and destruction themselves.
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
    // An unsigned char array has alignment 1 by itself; alignas makes it fit to hold a
    // JournalListener.
    alignas(JournalListener) unsigned char bytes[sizeof(JournalListener)];
    JournalListener* Build(std::vector<std::string>& journal, const std::string& tag) {
        // Placement new allocates nothing, so the storage does not destroy the listener. The
        // caller runs the destructor, and does so before building the next one here.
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
    // Confirms the precondition: a duplicate check by address alone would take the second listener
    // for the first and leave the journal empty.
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    bus.Subscribe(kChannel, second);

    bus.Dispatch(kChannel, GameEventMessage(kChannel, "SaveGameSync"));
    EXPECT_EQ(journal, std::vector<std::string>{"second"});
    second->~JournalListener();
}

// The same case through AddListener and Broadcast: the stale slot must neither block the new
// listener nor cause a second call.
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
