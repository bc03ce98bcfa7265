/*
 * Checks how a runtime's registry hands out services by type, and which runtime counts as current
 * when several are alive. A service is either registered by reference and stays the caller's, or
 * is given to the registry, which then destroys it; the tests follow both kinds through removal
 * and teardown. CurrentService looks in the current runtime's registry, so the later tests on
 * stepping, scopes and order of destruction settle what that lookup sees.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Services.h"

using namespace engine;

namespace {

// Errors logged while it lives.
class ErrorLog {
public:
    ErrorLog() {
        Log::SetSinkEnabled(false);
        // The listener holds this object's address, so it has to be removed before messages is
        // destroyed; the destructor body does that.
        m_id = Log::AddListener([this](const LogMessage& message) {
            if (message.severity == LogSeverity::Error) {
                messages.push_back(message.message);
            }
        });
    }
    ~ErrorLog() {
        Log::RemoveListener(m_id);
        Log::SetSinkEnabled(true);
    }
    // A copy would share the listener id and remove it twice, while the listener would still write
    // to the first object. Declaring these also rules out moves.
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    std::vector<std::string> messages;

private:
    Log::ListenerId m_id{};
};

class Counter : public Component {};

// Not a component, and registered by reference: the test owns it and the registry only points to
// it.
struct PlainService {
    int value = 0;
};

// Records its destruction in a shared list, and may reach for another service while it goes.
struct Recorded {
    // Only a reference to the journal is kept, so the list must outlive the runtime that owns the
    // service. The tests declare the list first for that reason.
    explicit Recorded(std::vector<std::string>& journal, std::string tag)
        : log(journal), name(std::move(tag)) {}
    ~Recorded() { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};
// First and Second add nothing but a type of their own, which they need because the registry tells
// services apart by type.
struct First : Recorded {
    using Recorded::Recorded;
};
struct Second : Recorded {
    using Recorded::Recorded;
};

TEST(ServiceRegistry, FindsWhatWasRegisteredAndNothingElse) {
    ErrorLog errors;
    Runtime runtime;
    PlainService plain;
    EXPECT_EQ(runtime.Services().Find<PlainService>(), nullptr);
    EXPECT_EQ(CurrentService<PlainService>(), nullptr);

    EXPECT_TRUE(runtime.Services().Register(plain));
    EXPECT_EQ(runtime.Services().Find<PlainService>(), &plain);
    // Finds the same object because this runtime, the newest one alive, is the current one.
    EXPECT_EQ(CurrentService<PlainService>(), &plain);
    EXPECT_EQ(runtime.Services().Find<Counter>(), nullptr);  // by exact type

    runtime.Services().Unregister(plain);
    EXPECT_EQ(runtime.Services().Find<PlainService>(), nullptr);
    // Looking for a service that isn't there is not an error and logs nothing.
    EXPECT_TRUE(errors.messages.empty());
}

TEST(ServiceRegistry, ASecondLiveServiceOfATypeIsRefusedByName) {
    ErrorLog errors;
    Runtime runtime;
    PlainService first;
    PlainService second;
    ASSERT_TRUE(runtime.Services().Register(first));
    EXPECT_TRUE(runtime.Services().Register(first));  // The same one again: nothing to refuse.
    EXPECT_FALSE(runtime.Services().Register(second));
    EXPECT_EQ(runtime.Services().Find<PlainService>(), &first);
    ASSERT_EQ(errors.messages.size(), 1u);
    // The message has to name the type, or a clash between two services would be hard to trace.
    EXPECT_NE(errors.messages[0].find("PlainService"), std::string::npos) << errors.messages[0];

    // Unregistering the refused one does not drop the registered one.
    runtime.Services().Unregister(second);
    EXPECT_EQ(runtime.Services().Find<PlainService>(), &first);
    runtime.Services().Unregister(first);
    // The place is free as soon as the first one leaves.
    EXPECT_TRUE(runtime.Services().Register(second));
}

TEST(ServiceRegistry, ADestroyedComponentDropsOutAtOnceAndMakesRoom) {
    ErrorLog errors;
    Runtime runtime;
    auto* counter = runtime.CreateObject("Counter")->AddComponent<Counter>();
    ASSERT_TRUE(runtime.Services().Register(*counter));
    runtime.Destroy(&counter->Object());
    // Gone before the end of the frame frees it, but still known as the one that was registered.
    EXPECT_EQ(runtime.Services().Find<Counter>(), nullptr);
    // Find and IsRegistered differ on purpose here: the first hides a destroyed component, the
    // second still recognises it until it is freed.
    EXPECT_TRUE(runtime.Services().IsRegistered(*counter));

    // Ends the frame, which frees the destroyed counter; its pointer must not be used after this.
    runtime.Step(0.1f);
    auto* next = runtime.CreateObject("Next")->AddComponent<Counter>();
    // Succeeds although the old counter was never unregistered.
    EXPECT_TRUE(runtime.Services().Register(*next));
    EXPECT_EQ(runtime.Services().Find<Counter>(), next);
    EXPECT_TRUE(errors.messages.empty());
}

TEST(ServiceRegistry, AScopedRegistrationEndsWithItsOwnerOrItsRuntime) {
    PlainService plain;
    // Held by pointer so that the runtime can be ended while a registration made in it is still
    // alive.
    auto runtime = std::make_unique<Runtime>();
    {
        ScopedService<PlainService> registration;
        EXPECT_TRUE(registration.Register(&runtime->Services(), plain));
        EXPECT_EQ(runtime->Services().Find<PlainService>(), &plain);
    }
    EXPECT_EQ(runtime->Services().Find<PlainService>(), nullptr);

    ScopedService<PlainService> outlives;
    EXPECT_TRUE(outlives.Register(&runtime->Services(), plain));
    runtime.reset();  // The registration then has nothing to undo.
    // The registry is gone by now, so Reset must not reach into it.
    outlives.Reset();
    // Without a registry there is nothing to register with, and the answer is false rather than a
    // crash.
    EXPECT_FALSE(outlives.Register(nullptr, plain));
}

TEST(ServiceRegistry, OwnedServicesAreMadeOnceAndGoWithTheRuntimeLastMadeFirst) {
    // Declared outside the block because the services write to it while the runtime is being
    // destroyed.
    std::vector<std::string> destroyed;
    int made = 0;
    {
        Runtime runtime;
        ServiceRegistry& services = runtime.Services();
        // Making the second makes the first, as a wallet makes the file store it reads from.
        auto makeSecond = [&] {
            ++made;
            // A nested call while Second is still being made. First is complete before Second
            // exists, which is what puts it later in the order of destruction.
            services.GetOrCreate<First>([&] {
                ++made;
                return std::make_unique<First>(destroyed, "first");
            });
            return std::make_unique<Second>(destroyed, "second");
        };
        Second& second = services.GetOrCreate<Second>(makeSecond);
        // Must return the existing service without running the maker. Another run would find First
        // already there and raise made from 2 to 3.
        EXPECT_EQ(&services.GetOrCreate<Second>(makeSecond), &second);
        EXPECT_EQ(made, 2);
        EXPECT_NE(services.Find<First>(), nullptr);
        EXPECT_TRUE(destroyed.empty());
    }
    // What a service needs outlives it.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"second", "first"}));
}

TEST(ServiceRegistry, ReplaceAndDestroyTouchOnlyTheOwnedService) {
    std::vector<std::string> destroyed;
    Runtime runtime;
    ServiceRegistry& services = runtime.Services();
    services.Replace(std::make_unique<First>(destroyed, "old"));
    // Destroys "old" during the call and returns the new service, which the registry now owns.
    First& now = services.Replace(std::make_unique<First>(destroyed, "new"));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"old"}));
    EXPECT_EQ(services.Find<First>(), &now);
    services.Unregister(now);  // Not a registration: stays.
    EXPECT_EQ(services.Find<First>(), &now);
    // Frees the service, so the reference now is dead from here on.
    services.Destroy<First>();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(services.Find<First>(), nullptr);
}

TEST(ServiceRegistry, WithoutARuntimeAccessorsFindNothingAndDetachedUseIsAnError) {
    ErrorLog errors;
    // The test depends on no runtime having been left alive by an earlier one.
    ASSERT_EQ(Runtime::Current(), nullptr);
    EXPECT_EQ(ServiceRegistry::OfCurrentRuntime(), nullptr);
    EXPECT_EQ(CurrentService<PlainService>(), nullptr);
    // Gives a usable fallback registry rather than null, and logs an error with the given name.
    // The two lookups above stay silent, so this is the only message.
    ServiceRegistry& detached = ServiceRegistry::OfCurrentRuntimeOrDetached("PlainService");
    EXPECT_EQ(errors.messages,
              (std::vector<std::string>{"PlainService used without a running game runtime"}));
    Runtime runtime;
    // With a runtime alive, the same call returns that runtime's own registry and logs nothing
    // further.
    EXPECT_NE(&ServiceRegistry::OfCurrentRuntimeOrDetached("PlainService"), &detached);
    EXPECT_EQ(errors.messages.size(), 1u);
}

// Records which runtime is current while it updates.
class CurrentProbe : public Component {
public:
    // Stays null if Update never runs, so comparing it with a runtime also proves that the step
    // reached the component.
    Runtime* seen = nullptr;

protected:
    void Update(float) override { seen = Runtime::Current(); }
};

TEST(CurrentRuntime, IsTheSteppingOneThenTheNewestLiveOne) {
    // Held by pointer so that the test can choose the order of destruction.
    auto older = std::make_unique<Runtime>();
    auto newer = std::make_unique<Runtime>();
    EXPECT_EQ(Runtime::Current(), newer.get());

    auto* probe = older->CreateObject("Probe")->AddComponent<CurrentProbe>();
    // Stepping makes a runtime current for the length of the step, even though a newer one exists.
    older->Step(0.1f);
    EXPECT_EQ(probe->seen, older.get());
    EXPECT_EQ(Runtime::Current(), newer.get());  // Restored after the step.

    {
        // Makes older current until the block ends, then puts newer back.
        const Runtime::Scope scope(*older);
        EXPECT_EQ(Runtime::Current(), older.get());
    }
    EXPECT_EQ(Runtime::Current(), newer.get());

    // Destroyed out of creation order: the current one never dangles.
    older->MakeCurrent();
    newer.reset();
    EXPECT_EQ(Runtime::Current(), older.get());
    // Constructing a runtime makes it current, over the older one chosen explicitly before.
    newer = std::make_unique<Runtime>();
    older.reset();
    EXPECT_EQ(Runtime::Current(), newer.get());
    newer.reset();
    EXPECT_EQ(Runtime::Current(), nullptr);
}

// Destroying a runtime that isn't current must change nothing, whether it is the newest one, as
// third is, or one made after the current one, as second is.
TEST(CurrentRuntime, DestroyingAnOtherRuntimeKeepsTheCurrentOne) {
    Runtime first;
    auto second = std::make_unique<Runtime>();
    auto third = std::make_unique<Runtime>();
    second->MakeCurrent();
    third.reset();
    EXPECT_EQ(Runtime::Current(), second.get());
    first.MakeCurrent();
    second.reset();
    EXPECT_EQ(Runtime::Current(), &first);
}

// Looks itself up while its object is destroyed with the runtime.
class LooksUpOnDestroy : public Component {
public:
    // Points to a variable of the test, because the component itself is gone when the result is
    // checked. It must be set before the object is destroyed, as OnDestroy writes through it
    // unchecked.
    PlainService** found = nullptr;

protected:
    void OnDestroy() override { *found = CurrentService<PlainService>(); }
};

TEST(CurrentRuntime, ObjectsTornDownWithTheirRuntimeFindItsServices) {
    PlainService plain;
    PlainService* found = nullptr;
    auto dying = std::make_unique<Runtime>();
    dying->Services().Register(plain);
    dying->CreateObject("Looker")->AddComponent<LooksUpOnDestroy>()->found = &found;
    Runtime other;  // Current from here on.
    // The other runtime is current at this point and has no PlainService, so finding plain shows
    // that the dying runtime becomes current for its own teardown. The check below shows that
    // other is put back.
    dying.reset();
    EXPECT_EQ(found, &plain);
    EXPECT_EQ(Runtime::Current(), &other);
}

}  // namespace
