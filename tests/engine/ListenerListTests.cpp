/*
 * Exercises a listener list under the changes its own callbacks can make during a walk: removing,
 * adding, clearing, walking again and even destroying the list. Most tests register tagged
 * callbacks that append to a shared journal, walk the list, then compare the journal with the
 * expected order and count the slots left. The rest cover connection lifetimes, entries that read
 * as empty, a mutex-guarded list changed from a second thread, and signals that pass a value to
 * their callbacks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Handle.h"
#include "engine/ListenerList.h"
#include "engine/Signal.h"

using namespace engine;

namespace {

using Callbacks = ListenerList<std::function<void()>>;

// A list of tagged callbacks writing into one journal; a callback's action runs after its tag.
class ListenerListTest : public ::testing::Test {
public:
    // The action is looked up when the callback runs, not when it is added, so a test can register
    // its listeners first and fill in actions afterwards.
    ListenerId Add(const std::string& tag) {
        return list.Add([this, tag] {
            journal.push_back(tag);
            if (auto found = actions.find(tag); found != actions.end()) {
                found->second();
            }
        });
    }
    void Walk() {
        list.ForEach([](const std::function<void()>& callback) { callback(); });
    }

    std::vector<std::string> journal;
    std::map<std::string, std::function<void()>> actions;
    // Declared last and so destroyed first, while the journal and actions that its callbacks reach
    // through this still exist.
    Callbacks list;
};

using Strings = std::vector<std::string>;

TEST_F(ListenerListTest, WalksInOrderAndInReverse) {
    Add("A");
    Add("B");
    Add("C");
    Walk();
    list.ForEachReverse([](const std::function<void()>& callback) { callback(); });
    EXPECT_EQ(journal, (Strings{"A", "B", "C", "C", "B", "A"}));
    EXPECT_EQ(list.Count(), 3u);
}

// What one listener does to the list while it runs, and what that walk and the next one see.
struct ChangeCase {
    const char* name;
    std::function<void(ListenerListTest&, std::vector<ListenerId>&)> change;  // Run by "B".
    Strings expected;                                                         // Two walks.
    // Counted once both walks are over, so it shows that removed entries have given up their slots
    // and were not merely skipped.
    std::size_t slotsAfter;
};

class ListenerListChangeTest : public ListenerListTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ListenerListChangeTest, AWalkStaysInBoundsAndSeesOnlyWhatWasThere) {
    std::vector<ListenerId> ids{Add("A"), Add("B"), Add("C"), Add("D")};
    // The change happens on the first run of "B" only. Without the counter, the adding case would
    // add a second "E" in the second walk, and the nested case would recurse when its inner walk
    // reaches "B".
    int runs = 0;
    actions["B"] = [&] {
        if (runs++ == 0) {
            GetParam().change(*this, ids);
        }
    };
    Walk();
    Walk();
    EXPECT_EQ(journal, GetParam().expected);
    EXPECT_EQ(list.SlotCount(), GetParam().slotsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListenerListChangeTest,
    ::testing::Values(
        ChangeCase{"RemovesItself",
                   [](ListenerListTest& test, auto& ids) { test.list.Remove(ids[1]); },
                   {"A", "B", "C", "D", "A", "C", "D"},
                   3},
        ChangeCase{"RemovesTheNextOnes",
                   [](ListenerListTest& test, auto& ids) {
                       // Both removed entries lie ahead of the walk, so the first walk must end at
                       // "B" although four entries were present when it began.
                       test.list.Remove(ids[2]);
                       test.list.Remove(ids[3]);
                   },
                   {"A", "B", "A", "B"},
                   2},
        ChangeCase{"RemovesAnEarlierOne",
                   [](ListenerListTest& test, auto& ids) { test.list.Remove(ids[0]); },
                   {"A", "B", "C", "D", "B", "C", "D"},
                   3},
        ChangeCase{"AddsOne",
                   [](ListenerListTest& test, auto&) { test.Add("E"); },
                   {"A", "B", "C", "D", "A", "B", "C", "D", "E"},
                   5},
        ChangeCase{"ClearsTheList",
                   [](ListenerListTest& test, auto&) { test.list.Clear(); },
                   {"A", "B"},
                   0},
        ChangeCase{"RemovesTheRestAndWalksAgain",
                   [](ListenerListTest& test, auto& ids) {
                       // The outer walk logs A and B, the nested one B and D, then the outer one
                       // resumes with D. The second walk logs B and D, which gives seven entries
                       // and two slots.
                       test.list.Remove(ids[0]);
                       test.list.Remove(ids[2]);
                       test.Walk();  // Nested: B and D.
                   },
                   {"A", "B", "B", "D", "D", "B", "D"},
                   2}),
    [](const ::testing::TestParamInfo<ChangeCase>& testCase) { return testCase.param.name; });

TEST_F(ListenerListTest, ARemovedListenerLivesUntilTheWalkThatRunsItEnds) {
    auto payload = std::make_shared<std::string>("still here");
    std::weak_ptr<std::string> watch = payload;
    std::string seen;
    ListenerId id = 0;
    // The id is captured by reference because its value is known only once Add has returned.
    id = list.Add([this, &id, &seen, payload] {
        list.Remove(id);  // Destroying this callback now would free payload under us.
        seen = *payload;
    });
    // Drops the test's own reference, leaving the stored callback as the owner that keeps the
    // string alive.
    payload.reset();
    Walk();
    EXPECT_EQ(seen, "still here");
    EXPECT_TRUE(watch.expired());  // Gone once the walk ended.
    EXPECT_EQ(list.SlotCount(), 0u);
}

TEST_F(ListenerListTest, ConnectionsDisconnectWhenDestroyedMovedOrAfterTheList) {
    // The optional lets the test destroy this connection at a chosen moment with reset().
    std::optional<Connection> first = list.Connect([this] { journal.push_back("first"); });
    Connection second = list.Connect([this] { journal.push_back("second"); });
    EXPECT_TRUE(first->Connected());

    Connection moved = std::move(second);
    EXPECT_FALSE(second.Connected());  // A moved-from connection is empty.
    EXPECT_TRUE(moved.Connected());
    first.reset();
    // The first callback went with its connection, while the second stays registered because
    // moving a connection hands over its registration.
    Walk();
    EXPECT_EQ(journal, (Strings{"second"}));

    moved = Connection();  // Assigning over a connection disconnects it.
    EXPECT_TRUE(list.Empty());

    Connection outliving;
    {
        Callbacks shortLived;
        outliving = shortLived.Connect([] {});
        EXPECT_TRUE(outliving.Connected());
    }
    EXPECT_FALSE(outliving.Connected());
    outliving.Disconnect();  // Harmless once the list is gone.
}

TEST_F(ListenerListTest, AListDestroyedByItsOwnListenerFinishesTheWalk) {
    auto owned = std::make_unique<Callbacks>();
    int calls = 0;
    owned->Add([&] {
        ++calls;
        owned.reset();
    });
    owned->Add([&] { ++calls; });
    // Taken before the walk because the first listener empties owned. The pointer must not be used
    // once ForEach has returned, as the list is gone by then.
    Callbacks* raw = owned.get();
    raw->ForEach([](const std::function<void()>& callback) { callback(); });
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, 1);  // A destroyed list calls nobody else.
}

class Target : public Trackable {
public:
    // Marks the object dead while its memory still exists, a separate case from an object that has
    // been freed.
    void Kill() { MarkDead(); }
};

TEST(ListenerListEntries, EntriesThatReadEmptyAreSkippedAndDropped) {
    Target alive;
    Target dying;
    auto freed = std::make_unique<Target>();
    ListenerList<Handle<Target>> handles;
    handles.Add(Handle<Target>(&alive));
    handles.Add(Handle<Target>(&dying));
    handles.Add(Handle<Target>(freed.get()));
    dying.Kill();
    freed.reset();
    std::vector<Target*> seen;
    handles.ForEach([&](const Handle<Target>& handle) { seen.push_back(handle.Get()); });
    EXPECT_EQ(seen, (std::vector<Target*>{&alive}));
    // Of three handles, the killed and the freed one lost their slots during the walk.
    EXPECT_EQ(handles.SlotCount(), 1u);

    ListenerList<std::function<void()>> callbacks;
    // An empty std::function cannot be called, so adding one must leave the list empty.
    callbacks.Add(nullptr);
    EXPECT_TRUE(callbacks.Empty());
}

TEST(ListenerListEntries, RemovingManyOutsideWalksKeepsTheListShortAndFindsByID) {
    ListenerList<int> list;
    std::vector<ListenerId> ids;
    for (int i = 0; i < 1000; ++i) {
        ids.push_back(list.Add(i));
    }
    for (int i = 0; i < 999; ++i) {
        list.Remove(ids[static_cast<std::size_t>(i)]);
        // Bounds the slots that removed entries may still occupy after each removal. At the end
        // one entry is live, so at most 3 slots may remain of the original 1000.
        ASSERT_LE(list.SlotCount(), 2 * list.Count() + 1);
    }
    ASSERT_NE(list.Find(ids.back()), nullptr);
    EXPECT_EQ(*list.Find(ids.back()), 999);
    EXPECT_EQ(list.Find(ids.front()), nullptr);
    EXPECT_EQ(list.RemoveIf([](int value) { return value == 999; }), 1u);
    EXPECT_TRUE(list.Empty());
}

TEST(ListenerListThreads, AddsAndRemovesFromOtherThreadsWhileWalking) {
    ListenerList<std::function<void()>, std::mutex> list;
    std::atomic<int> calls{0};
    for (int i = 0; i < 8; ++i) {
        list.Add([&calls] { ++calls; });
    }
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop.load()) {
            const ListenerId id = list.Add([&calls] { ++calls; });
            // Each pass removes what it added before checking stop again, so after the join only
            // the eight lasting listeners remain.
            list.Remove(id);
        }
    });
    for (int walk = 0; walk < 2000; ++walk) {
        list.ForEach([](const std::function<void()>& callback) { callback(); });
    }
    stop.store(true);
    churn.join();
    // The eight lasting listeners account for 16000 calls. Walks may also catch a short-lived one,
    // hence a lower bound and not an exact count.
    EXPECT_GE(calls.load(), 8 * 2000);
    EXPECT_EQ(list.Count(), 8u);
}

TEST(SignalTest, ConnectionsAndLastingCallbacks) {
    Signal<int> signal;
    std::vector<int> seen;
    signal.Add([&](int value) { seen.push_back(value); });
    {
        Connection scoped = signal.Connect([&](int value) { seen.push_back(-value); });
        signal.Raise(1);
    }
    signal.Raise(2);
    // Raising 1 reaches both callbacks in order, giving 1 and -1. The scoped connection has ended
    // before 2 is raised, so only the lasting callback sees it.
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 2}));
    EXPECT_FALSE(signal.Connect(nullptr).Connected());
    signal.Clear();
    EXPECT_TRUE(signal.Empty());
}

}  // namespace
