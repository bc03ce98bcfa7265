/*
 * Checks that an exception thrown by component hooks, timed routines or worker completions is
 * logged once and doesn't stop the frame. The fixture listens to the log while the tests drive a
 * Runtime with Step. Each test then counts the recorded exception messages and looks at the state
 * of the component that threw and at the work beside it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"

using namespace engine;

namespace {

// Keeps what reaches the log's listeners, quietly.
class GuardTest : public ::testing::Test {
protected:
    GuardTest() {
        Log::SetSinkEnabled(false);
        m_id = Log::AddListener([this](const LogMessage& message) {
            // Guards the list against messages logged from another thread, as the runtime also has
            // workers.
            std::lock_guard lock(m_mutex);
            m_messages.push_back(message);
        });
    }
    // The listener has to go before the members do: runtime is declared first and so destroyed
    // last, after the mutex and the list that the listener uses.
    ~GuardTest() override {
        Log::RemoveListener(m_id);
        Log::SetSinkEnabled(true);
    }
    // Counts the exception messages containing the given text, and also fails the test if one of
    // them has no stack trace.
    int Exceptions(const std::string& part) {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const LogMessage& message : m_messages) {
            if (message.severity == LogSeverity::Exception &&
                message.message.find(part) != std::string::npos) {
                EXPECT_FALSE(message.stackTrace.empty()) << message.message;
                ++count;
            }
        }
        return count;
    }

    Runtime runtime;

private:
    Log::ListenerId m_id = 0;
    std::mutex m_mutex;
    std::vector<LogMessage> m_messages;
};

enum class Throws { Nothing, Start, Update, LateUpdate, OnEnable };

class Thrower : public Component {
public:
    Throws throws = Throws::Nothing;
    int updates = 0;
    int disables = 0;

protected:
    void Start() override { Maybe(Throws::Start); }
    // Counts before throwing, so an update that fails still shows as one.
    void Update(float) override {
        ++updates;
        Maybe(Throws::Update);
    }
    void LateUpdate(float) override { Maybe(Throws::LateUpdate); }
    void OnEnable() override { Maybe(Throws::OnEnable); }
    void OnDisable() override { ++disables; }

private:
    void Maybe(Throws hook) const {
        if (throws == hook) {
            throw std::runtime_error("boom");
        }
    }
};

// The object is named after its hook, so each case has its own message, such as "Exception in
// Start of Start: boom".
TEST_F(GuardTest, AnExceptionFromAHookIsLoggedDisablesItsComponentAndTheFrameGoesOn) {
    const struct {
        Throws hook;
        const char* name;
    } cases[] = {{Throws::Start, "Start"},
                 {Throws::Update, "Update"},
                 {Throws::LateUpdate, "LateUpdate"},
                 {Throws::OnEnable, "OnEnable"}};
    for (const auto& entry : cases) {
        Thrower* failing = runtime.CreateObject(entry.name)->AddComponent<Thrower>();
        Thrower* other = runtime.CreateObject("Other")->AddComponent<Thrower>();
        // Switching off, arming and switching on again gives OnEnable a call in which it throws.
        failing->SetEnabled(false);
        failing->throws = entry.hook;
        failing->SetEnabled(true);
        runtime.Step(0.1f);
        // The second frame shows that the failed hook isn't called and logged again, while the
        // other component reaches two updates.
        runtime.Step(0.1f);
        EXPECT_FALSE(failing->Enabled()) << entry.name;
        EXPECT_EQ(
            Exceptions(std::string("Exception in ") + entry.name + " of " + entry.name + ": boom"),
            1)
            << entry.name;
        EXPECT_EQ(other->updates, 2) << "the frame went on past " << entry.name;
        EXPECT_LE(failing->updates, 1) << entry.name;
    }
}

// Something that is not a standard exception, thrown from each walked hook.
class ThrowsOther : public Component {
public:
    bool late = false;

protected:
    void Update(float) override {
        if (!late) {
            throw 7;
        }
    }
    void LateUpdate(float) override {
        if (late) {
            throw 7;
        }
    }
};

// An int has no what() text, so the log can only say that the exception is unknown.
TEST_F(GuardTest, ANonStandardExceptionFromAnUpdateHookIsLoggedAsUnknown) {
    for (const bool late : {false, true}) {
        const std::string name = late ? "LateUpdate" : "Update";
        ThrowsOther* failing = runtime.CreateObject("Odd" + name)->AddComponent<ThrowsOther>();
        failing->late = late;
        runtime.Step(0.1f);
        runtime.Step(0.1f);
        EXPECT_FALSE(failing->Enabled()) << name;
        EXPECT_EQ(Exceptions("Exception in " + name + " of Odd" + name +
                             ": an unknown exception; the component is disabled"),
                  1)
            << name;
    }
}

Routine ThrowsAfterAFrame() {
    // Suspends first, so the throw comes when the routine is resumed and not while it is being
    // started.
    co_await NextFrame{};
    throw std::runtime_error("routine boom");
}

TEST_F(GuardTest, AnExceptionFromARoutineIsLoggedAndDisablesItsComponent) {
    Thrower* host = runtime.CreateObject("Host")->AddComponent<Thrower>();
    host->StartRoutine(ThrowsAfterAFrame());
    runtime.Step(0.1f);
    runtime.Step(0.1f);
    EXPECT_EQ(Exceptions("Exception in a timed routine: routine boom"), 1);
    EXPECT_FALSE(host->Enabled());
    // Disabling after a failure still runs OnDisable, and only once over both frames.
    EXPECT_EQ(host->disables, 1);
    // One more frame must pass without trouble after the routine has failed.
    runtime.Step(0.1f);
}

TEST_F(GuardTest, AnExceptionFromAWorkerCompletionIsLoggedAndTheNextRuns) {
    int ran = 0;
    runtime.Workers().Run([](const CancelToken&) {},
                          [](JobStatus) { throw std::runtime_error("completion boom"); });
    runtime.Workers().Run([](const CancelToken&) {}, [&ran](JobStatus) { ++ran; });
    // Waiting before the steps keeps the checks from depending on how fast the workers take the
    // jobs.
    runtime.Workers().WaitIdle();
    runtime.Step(0.1f);
    runtime.Step(0.1f);
    EXPECT_EQ(Exceptions("Job completion failed: completion boom"), 1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
