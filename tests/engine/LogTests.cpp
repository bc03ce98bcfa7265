/*
 * Checks that the log hands each message to its listeners and writes it to its spdlog sink, and
 * that the two paths are filtered separately. The log is global state, so the fixture silences the
 * sink before each test and afterwards removes the listeners and restores level and sink. Tests
 * observe listeners through a recorded vector or counters, and sink output through a string stream
 * swapped in for the real sinks. Listeners that remove, add, log or throw while being notified are
 * covered, as is logging from several threads.
 */
#include "engine/Log.h"

#include <atomic>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// Keeps the console quiet and removes the listeners a test added.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetSinkEnabled(false); }
    // Runs before the fixture's members are destroyed, so no listener is left pointing at
    // m_received or at the locals of a finished test.
    void TearDown() override {
        for (Log::ListenerId id : m_listeners) {
            Log::RemoveListener(id);
        }
        Log::SetLevel(LogSeverity::Info);
        Log::SetSinkEnabled(true);
    }

    Log::ListenerId Listen(Log::Listener listener) {
        const Log::ListenerId id = Log::AddListener(std::move(listener));
        m_listeners.push_back(id);
        return id;
    }

    // Records every message received.
    std::vector<LogMessage>& Record() {
        // The returned reference is to the live vector, so messages logged after this call show up
        // in it without asking again.
        Listen([this](const LogMessage& message) { m_received.push_back(message); });
        return m_received;
    }

private:
    std::vector<Log::ListenerId> m_listeners;
    std::vector<LogMessage> m_received;
};

// Points the log's console logger at a string for the lifetime of the object.
class CapturedSink {
public:
    CapturedSink() {
        // The fixture has switched the sink off, so it must be on again for text to reach the
        // stream.
        Log::SetSinkEnabled(true);
        m_logger = spdlog::get("renovation");
        m_saved = m_logger->sinks();
        m_logger->sinks() = {std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream)};
    }
    // Puts the real sinks back before m_stream is destroyed, because the temporary sink writes
    // through a reference to that stream. The sink is then switched off again, as the fixture had
    // left it.
    ~CapturedSink() {
        m_logger->sinks() = m_saved;
        Log::SetSinkEnabled(false);
    }
    // A copy would restore the saved sinks a second time, possibly while the other object is still
    // capturing.
    CapturedSink(const CapturedSink&) = delete;
    CapturedSink& operator=(const CapturedSink&) = delete;

    std::string Text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<spdlog::sink_ptr> m_saved;
};

TEST_F(LogTest, SeveritiesReachListenersWithStackTraceForWarningsAndErrors) {
    struct Case {
        LogSeverity severity;
        void (*log)(std::string_view);
        bool hasStackTrace;
    };
    const Case cases[] = {
        {LogSeverity::Info, &Log::Info, false},
        {LogSeverity::Warning, &Log::Warning, true},
        {LogSeverity::Error, &Log::Error, true},
    };
    std::vector<LogMessage>& received = Record();
    for (const Case& entry : cases) {
        SCOPED_TRACE(static_cast<int>(entry.severity));
        // The same listener and vector serve all three severities, so the previous message has to
        // go before the count is checked.
        received.clear();
        entry.log("the message");
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].severity, entry.severity);
        EXPECT_EQ(received[0].message, "the message");
        EXPECT_EQ(!received[0].stackTrace.empty(), entry.hasStackTrace);
        // The trace starts at the caller: the logging frames are left out.
        const std::string& trace = received[0].stackTrace;
        EXPECT_EQ(trace.find("CaptureStackTrace"), std::string::npos);
        // Only the first line, the innermost frame, is searched. For Info the trace is empty and
        // this check passes trivially.
        EXPECT_EQ(trace.substr(0, trace.find('\n')).find("engine::Log::"), std::string::npos);
    }
}

// Inlining is forbidden so that this function keeps a stack frame of its own, which the trace
// comparison relies on.
[[gnu::noinline]] void ErrorFromHere(std::string_view message) {
    Log::Error(message);
}

[[gnu::noinline]] void ErrorFromThere(std::string_view message) {
    Log::Error(message);
}

// Frames are described once and kept: the same call site gives the same trace every time, and
// another site its own.
TEST_F(LogTest, RepeatedCallSitesGiveTheSameTraceAndOthersTheirOwn) {
    std::vector<LogMessage>& received = Record();
    for (int i = 0; i < 3; ++i) {
        // One statement in a loop keeps the outer frames equal too, so the three traces can be
        // compared as whole strings.
        ErrorFromHere("here");
    }
    ErrorFromThere("there");
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1].stackTrace, received[0].stackTrace);
    EXPECT_EQ(received[2].stackTrace, received[0].stackTrace);
    EXPECT_FALSE(received[0].stackTrace.empty());
    EXPECT_NE(received[3].stackTrace, received[0].stackTrace);
}

TEST_F(LogTest, ListenerRemovedDuringNotificationIsSkipped) {
    int firstCalls = 0;
    int secondCalls = 0;
    // Both ids are declared ahead of the listeners because the first one captures them by
    // reference before they are assigned.
    Log::ListenerId second = 0;
    Log::ListenerId first = 0;
    first = Listen([&](const LogMessage&) {
        ++firstCalls;
        Log::RemoveListener(second);
        Log::RemoveListener(first);  // Removing itself while running is safe.
    });
    second = Listen([&](const LogMessage&) { ++secondCalls; });

    Log::Info("one");
    Log::Info("two");

    EXPECT_EQ(firstCalls, 1);
    // The first listener removes the second before its turn in the same notification, so even
    // message "one" never reaches it.
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(LogTest, ListenerAddedDuringNotificationGetsOnlyLaterMessages) {
    std::vector<std::string> lateMessages;
    bool added = false;
    Listen([&](const LogMessage&) {
        // Without this flag the second message would register yet another listener.
        if (!added) {
            added = true;
            Listen([&](const LogMessage& message) { lateMessages.push_back(message.message); });
        }
    });

    Log::Info("first");
    Log::Info("second");

    EXPECT_EQ(lateMessages, std::vector<std::string>{"second"});
}

TEST_F(LogTest, LogInsideListenerIsWrittenButNotDispatchedAgain) {
    CapturedSink sink;
    int calls = 0;
    Listen([&](const LogMessage&) {
        ++calls;
        Log::Error("from inside the listener");
    });

    Log::Warning("outside");

    // Dispatching the inner error would call this same listener again, and so on without end. The
    // count of 1 shows that the inner message went to the sink alone.
    EXPECT_EQ(calls, 1);
    EXPECT_NE(sink.Text().find("outside"), std::string::npos);
    EXPECT_NE(sink.Text().find("from inside the listener"), std::string::npos);
}

TEST_F(LogTest, SinkLevelFiltersTheSinkButNotListeners) {
    CapturedSink sink;
    std::vector<LogMessage>& received = Record();
    Log::SetLevel(LogSeverity::Error);

    Log::Info("quiet info");
    Log::Warning("quiet warning");
    Log::Error("loud error");

    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(sink.Text().find("quiet"), std::string::npos);
    EXPECT_NE(sink.Text().find("loud error"), std::string::npos);
}

TEST_F(LogTest, ThrowingListenerDoesNotStopTheOthers) {
    // Registered ahead of the recorder, so the exception is thrown before the recorder's turn.
    Listen([](const LogMessage&) { throw std::runtime_error("listener broke"); });
    std::vector<LogMessage>& received = Record();

    Log::Error("still delivered");

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, "still delivered");
}

TEST_F(LogTest, ConcurrentLoggingWhileListenersChange) {
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    // Atomic because the listener is called from four logging threads.
    std::atomic<int> received{0};
    Listen([&](const LogMessage&) { received.fetch_add(1); });

    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t) {
        loggers.emplace_back([] {
            for (int i = 0; i < kMessages; ++i) {
                Log::Info("busy");
            }
        });
    }
    for (int i = 0; i < 100; ++i) {
        // Adds and removes a listener 100 times while the other threads log, so the set of
        // listeners changes during notifications.
        Log::RemoveListener(Log::AddListener([](const LogMessage&) {}));
    }
    for (std::thread& thread : loggers) {
        thread.join();
    }

    // Exactly 4 * 200 = 800 calls: changing other listeners must neither lose nor repeat a message
    // for the lasting one.
    EXPECT_EQ(received.load(), kThreads * kMessages);
}

}  // namespace
}  // namespace engine
