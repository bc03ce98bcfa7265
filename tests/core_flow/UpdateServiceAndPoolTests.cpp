/*
 * Pins down how the update list and the object pool behave when their objects change or vanish
 * while still listed. Tickers append their names to one shared list, from which a test reads the
 * order of ticks; pooled objects count their hand-overs instead. The fixtures create objects
 * through a runtime and then pass them to the service or the pool. The last tests cover objects
 * that can't be tracked and an address used twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/flow/LocalUpdateService.h"
#include "core/flow/ObjectPoolController.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace game;

namespace {

class Ticker : public engine::Component, public IUpdatable {
public:
    Ticker(std::vector<std::string>* order, std::string name)
        : m_order(order), m_name(std::move(name)) {}
    // Called from inside Tick once the name is noted, which lets a test change the service in the
    // middle of its walk.
    std::function<void()> onTick;
    void Tick(float) override {
        m_order->push_back(m_name);
        if (onTick) {
            onTick();
        }
    }

private:
    std::vector<std::string>* m_order;
    std::string m_name;
};

class Pooled : public engine::Component, public IPoolable {
public:
    int taken = 0;
    int returned = 0;
    void OnReturnedToPool() override { ++returned; }
    void OnTakenFromPool() override { ++taken; }
    // The qualified call reaches the component's own transform; without the qualifier this would
    // call itself forever.
    engine::Transform& GetTransform() override { return Component::GetTransform(); }
};

class UpdateServiceTest : public ::testing::Test {
protected:
    // Declared before the runtime so that it is destroyed after it: the tickers hold a pointer to
    // this list.
    std::vector<std::string> order;
    engine::Runtime runtime;
    LocalUpdateService service;

    Ticker* Make(const std::string& name) {
        return runtime.CreateObject(name)->AddComponent<Ticker>(&order, name);
    }
};

TEST_F(UpdateServiceTest, TicksTheLastRegisteredFirstAndKeepsOneEntryEach) {
    Ticker* a = Make("A");
    Ticker* b = Make("B");
    Ticker* c = Make("C");
    // A is registered a second time at the end. That neither adds an entry nor moves the old one:
    // moving it would give A, C, B instead of C, B, A.
    for (Ticker* ticker : {a, b, c, a}) {
        service.Register(ticker);
    }
    service.Tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
    service.Clear();
    order.clear();
    service.Tick(0.1f);
    EXPECT_TRUE(order.empty());
}

TEST_F(UpdateServiceTest, ChangesDuringTheWalkStayInBounds) {
    Ticker* a = Make("A");
    Ticker* b = Make("B");
    Ticker* c = Make("C");
    service.Register(a);
    service.Register(b);
    service.Register(c);
    Ticker* late = Make("Late");
    // C unregisters itself and A (not yet ticked) and registers a new one; B is destroyed.
    c->onTick = [&] {
        // C was registered last and so ticks first: A and B are still ahead in the walk when the
        // list changes under it.
        service.Unregister(c);
        service.Unregister(a);
        service.Register(late);
        runtime.Destroy(&b->Object());
    };
    service.Tick(0.1f);
    // Late joined during the walk and waits for the next one.
    EXPECT_EQ(order, (std::vector<std::string>{"C"}));
    order.clear();
    service.Tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"Late"}));
    // B never unregistered; its entry went away because the object was destroyed, which leaves
    // only Late.
    EXPECT_EQ(service.Count(), 1u);
}

TEST_F(UpdateServiceTest, ClearDuringTheWalkStopsIt) {
    Ticker* a = Make("A");
    Ticker* b = Make("B");
    service.Register(a);
    service.Register(b);
    // B ticks before A, so A would show up in the order if the walk went on after the list was
    // emptied.
    b->onTick = [&] { service.Clear(); };
    service.Tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"B"}));
}

class PoolTest : public ::testing::Test {
protected:
    // The pool is built with a reference to the runtime, so the runtime has to be declared first
    // and destroyed last.
    engine::Runtime runtime;
    ObjectPoolController pool{runtime};

    Pooled* Make(const std::string& name) {
        return runtime.CreateObject(name)->AddComponent<Pooled>();
    }
};

TEST_F(PoolTest, TakeGivesBackTheReturnedObjectActiveOnce) {
    Pooled* item = Make("Roller");
    // An empty pool answers null and creates nothing, so the caller has to make the object itself.
    EXPECT_EQ(pool.Take("Roller"), nullptr);
    // With true the object is moved under the pool's root; with false it stays where it is in the
    // hierarchy.
    pool.Return("Roller", item, true);
    EXPECT_FALSE(item->Object().ActiveSelf());
    EXPECT_EQ(item->Object().Parent(), pool.PoolRoot());
    EXPECT_EQ(item->returned, 1);

    EXPECT_EQ(pool.Take("Roller"), item);
    EXPECT_TRUE(item->Object().ActiveInHierarchy());
    EXPECT_EQ(item->taken, 1);
    EXPECT_EQ(pool.Take("Roller"), nullptr);
}

TEST_F(PoolTest, ReturningTwiceOrReturningADestroyedObjectIsRefused) {
    Pooled* item = Make("Car");
    pool.Return("Car", item, false);
    // A second entry for the same object would let two callers take it at once. The refused return
    // doesn't call the hook either, so the count stays at 1.
    pool.Return("Car", item, false);
    EXPECT_EQ(item->returned, 1);
    EXPECT_EQ(pool.Take("Car"), item);
    EXPECT_EQ(pool.Take("Car"), nullptr);

    Pooled* doomed = Make("Car");
    runtime.Destroy(&doomed->Object());
    pool.Return("Car", doomed, true);
    EXPECT_EQ(pool.Take("Car"), nullptr);
}

TEST_F(PoolTest, ParkedObjectDestroyedElsewhereIsSkipped) {
    Pooled* first = Make("Bucket");
    Pooled* second = Make("Bucket");
    pool.Return("Bucket", first, false);
    pool.Return("Bucket", second, false);
    runtime.Destroy(&second->Object());
    // The dead entry is neither handed out nor taken for an empty pool: the search goes on to the
    // object that is still alive.
    EXPECT_EQ(pool.Take("Bucket"), first);
}

TEST_F(PoolTest, ClearDestroysReparentedObjectsOnly) {
    Pooled* parked = Make("Parked");
    Pooled* leftInPlace = Make("InPlace");
    // Handles show whether the objects still exist after the clear, which the raw pointers can't
    // tell.
    engine::Handle<Pooled> parkedHandle(parked);
    engine::Handle<Pooled> inPlaceHandle(leftInPlace);
    pool.Return("Parked", parked, true);
    pool.Return("InPlace", leftInPlace, false);
    pool.Clear();
    // The handles are read after a step, so a destruction carried out at the end of a frame counts
    // too.
    runtime.Step(0.1f);
    EXPECT_FALSE(parkedHandle);
    // An object left in place survives the clear, but the pool forgets it like the other one.
    EXPECT_TRUE(inPlaceHandle);
    EXPECT_EQ(pool.Take("Parked"), nullptr);
    EXPECT_EQ(pool.Take("InPlace"), nullptr);
}

// Objects that are not trackable: neither list can hold them weakly.
class PlainTicker : public IUpdatable {
public:
    void Tick(float) override {}
};

class PlainPooled : public IPoolable {
public:
    explicit PlainPooled(engine::Transform& transform) : m_transform(transform) {}
    void OnReturnedToPool() override {}
    void OnTakenFromPool() override {}
    engine::Transform& GetTransform() override { return m_transform; }

private:
    engine::Transform& m_transform;
};

TEST(RegistrationErrorsTest, AnObjectThatCannotBeTrackedIsAnError) {
    // Only the output is silenced: listeners still receive the messages, and the expected errors
    // don't clutter the test log.
    engine::Log::SetSinkEnabled(false);
    std::vector<std::string> errors;
    const auto id = engine::Log::AddListener([&errors](const engine::LogMessage& message) {
        if (message.severity == engine::LogSeverity::Error) {
            errors.push_back(message.message);
        }
    });
    engine::Runtime runtime;
    LocalUpdateService service;
    PlainTicker ticker;
    service.Register(&ticker);
    // Null is refused with the same message as an untrackable object, hence the two equal lines
    // expected below.
    service.Register(nullptr);
    EXPECT_EQ(service.Count(), 0u);

    ObjectPoolController pool{runtime};
    PlainPooled pooled(runtime.CreateObject("Plain")->GetTransform());
    pool.Return("Plain", &pooled, false);
    EXPECT_EQ(pool.Take("Plain"), nullptr);
    // The listener writes to a local list by reference, so it must be gone before that list is.
    engine::Log::RemoveListener(id);
    engine::Log::SetSinkEnabled(true);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Updatable object is not trackable and can't be registered",
                          "Updatable object is not trackable and can't be registered",
                          "Pooled object is not trackable and can't be kept: Plain"}));
}

}  // namespace

namespace {

class CountingUpdatable : public engine::Trackable, public IUpdatable {
public:
    void Tick(float) override { ++ticks; }
    int ticks = 0;
};

// An object destroyed without leaving the service keeps its entry until a tick passes it; a new
// object built at its address that registers and then leaves must not be ticked.
TEST(LocalUpdateServiceReuse, UnregisterReachesTheLiveObjectAtAGoneOnesAddress) {
    LocalUpdateService service;
    // Raw storage fixes the address for both objects; in return, each destructor has to be called
    // by hand.
    alignas(CountingUpdatable) unsigned char bytes[sizeof(CountingUpdatable)];
    auto* first = new (bytes) CountingUpdatable();
    service.Register(first);
    first->~CountingUpdatable();
    auto* second = new (bytes) CountingUpdatable();
    // Two entries now share one address, one dead and one live. Removing the first match by
    // address alone could hit the dead one and leave the live object to be ticked.
    service.Register(second);
    service.Unregister(second);

    service.Tick(0.1f);
    EXPECT_EQ(second->ticks, 0);
    EXPECT_EQ(service.Count(), 0u);
    second->~CountingUpdatable();
}

}  // namespace
