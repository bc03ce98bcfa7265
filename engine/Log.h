#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Exception: an exception that escaped game code and was caught by the platform.
enum class LogSeverity { Info, Warning, Error, Exception };

struct LogMessage {
    LogSeverity severity;
    std::string message;
    // One frame per line, innermost first, starting at the caller of Log::Warning/Error.
    // Empty for information messages and when no listener was registered.
    std::string stackTrace;
};

// The process-wide log. Messages go to the console sink (stderr, filtered by SetLevel) and to
// every listener (unfiltered). All functions are thread-safe.
//
// Listeners run synchronously on the logging thread, outside the log's lock. A listener may add
// or remove listeners: the message goes to the listeners registered when it was logged, minus
// those removed meanwhile. A message logged from inside a listener is written to the sink but
// not passed to listeners again. RemoveListener does not wait for a call that another thread is
// making at that moment.
class Log {
public:
    using ListenerId = std::uint64_t;
    using Listener = std::function<void(const LogMessage&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message);

    // Ids start at 1; an empty listener is not added and gets 0.
    static ListenerId AddListener(Listener listener);
    static void RemoveListener(ListenerId id);

    // Lowest severity written to the sink; Info by default.
    static void SetLevel(LogSeverity minimum);
    // Turns the console sink on or off (tests keep the console quiet); listeners still receive.
    static void SetSinkEnabled(bool enabled);
};

}  // namespace engine
