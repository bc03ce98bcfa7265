#include "engine/Log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/ListenerList.h"

namespace engine {
namespace {

std::shared_ptr<spdlog::logger> MakeSink() {
    constexpr const char* kName = "renovation";
    try {
        if (auto existing = spdlog::get(kName)) {
            return existing;
        }
        auto logger = spdlog::stderr_color_mt(kName);
        logger->set_level(spdlog::level::trace);  // Filtering is done here, by LogState::level.
        return logger;
    } catch (const std::exception&) {
        return spdlog::get(kName);  // Registered by someone else in the meantime, or none.
    }
}

struct LogState {
    // Serialises adding and removing with the count below; the list has a lock of its own.
    std::mutex mutex;
    ListenerList<Log::Listener, std::mutex> listeners;
    // Read without a lock to keep logging cheap when nobody listens.
    std::atomic<std::size_t> listenerCount{0};
    std::atomic<bool> sinkEnabled{true};
    std::atomic<LogSeverity> level{LogSeverity::Info};
    std::shared_ptr<spdlog::logger> sink = MakeSink();
};

LogState& State() {
    static LogState state;
    return state;
}

// True while this thread is calling listeners; a message logged then is not dispatched again.
thread_local bool t_notifying = false;

class NotifyingScope {
public:
    NotifyingScope() { t_notifying = true; }
    ~NotifyingScope() { t_notifying = false; }
    NotifyingScope(const NotifyingScope&) = delete;
    NotifyingScope& operator=(const NotifyingScope&) = delete;
};

spdlog::level::level_enum ToSpdlog(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Info:
            return spdlog::level::info;
        case LogSeverity::Warning:
            return spdlog::level::warn;
        case LogSeverity::Error:
            return spdlog::level::err;
        case LogSeverity::Exception:
            return spdlog::level::critical;
    }
    return spdlog::level::err;
}

// Turns one line of backtrace_symbols ("module(mangled+0x1f) [0x...]") into a readable one with
// the function name demangled.
std::string DescribeFrame(const char* symbol) {
    std::string line(symbol);
    const std::size_t open = line.find('(');
    const std::size_t end = line.find_first_of("+)", open == std::string::npos ? 0 : open);
    if (open == std::string::npos || end == std::string::npos || end == open + 1) {
        return line;
    }
    const std::string mangled = line.substr(open + 1, end - open - 1);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return line;
    }
    return line.replace(open + 1, mangled.size(), demangled.get());
}

// Describes each frame address into lines, looking each address up once per process: the
// symbol lookup is far dearer than the walk, and the same call sites log again and again.
bool DescribeFrames(void* const* frames, int count, std::vector<std::string>& lines) {
    static std::mutex mutex;
    static std::unordered_map<const void*, std::string> described;
    constexpr std::size_t kMaxDescribed = 8192;
    std::vector<void*> missing;
    std::vector<std::size_t> missingAt;
    {
        const std::lock_guard lock(mutex);
        for (int i = 0; i < count; ++i) {
            if (const auto it = described.find(frames[i]); it != described.end()) {
                lines[static_cast<std::size_t>(i)] = it->second;
            } else {
                missing.push_back(frames[i]);
                missingAt.push_back(static_cast<std::size_t>(i));
            }
        }
    }
    if (missing.empty()) {
        return true;
    }
    std::unique_ptr<char*, decltype(&std::free)> symbols(
        backtrace_symbols(missing.data(), static_cast<int>(missing.size())), &std::free);
    if (!symbols) {
        return false;
    }
    const std::lock_guard lock(mutex);
    if (described.size() + missing.size() > kMaxDescribed) {
        described.clear();
    }
    for (std::size_t j = 0; j < missing.size(); ++j) {
        lines[missingAt[j]] = DescribeFrame(symbols.get()[j]);
        described.emplace(missing[j], lines[missingAt[j]]);
    }
    return true;
}

// Captures the stack of the code that called Log::Warning or Log::Error, but only when some
// listener will receive it. Kept out of line so the number of frames to skip is fixed: this
// function and the public Log function.
[[gnu::noinline]] std::string CaptureStackTraceIfListened() {
    if (t_notifying || State().listenerCount.load(std::memory_order_relaxed) == 0) {
        return {};
    }
    constexpr int kMaxFrames = 64;
    // Frames that belong to the logging itself (and, under sanitizers, the interceptor of
    // backtrace) are left out: at least this function and the public Log function, and any
    // further leading frame that names the logger.
    constexpr int kMinSkippedFrames = 2;
    constexpr int kMaxSkippedFrames = 6;
    std::array<void*, kMaxFrames> frames{};
    const int count = backtrace(frames.data(), kMaxFrames);
    if (count <= kMinSkippedFrames) {
        return {};
    }
    std::vector<std::string> lines(static_cast<std::size_t>(count));
    if (!DescribeFrames(frames.data(), count, lines)) {
        return {};
    }
    int first = kMinSkippedFrames;
    for (int i = kMinSkippedFrames; i < std::min(count, kMaxSkippedFrames); ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        if (line.find("engine::Log::") != std::string::npos ||
            line.find("CaptureStackTrace") != std::string::npos) {
            first = i + 1;
        }
    }
    std::string trace;
    for (int i = first; i < count; ++i) {
        trace += lines[static_cast<std::size_t>(i)];
        trace += '\n';
    }
    return trace;
}

void WriteToSink(LogState& state, LogSeverity severity, std::string_view message) {
    if (!state.sinkEnabled.load() || !state.sink || severity < state.level.load()) {
        return;
    }
    state.sink->log(ToSpdlog(severity), spdlog::string_view_t(message.data(), message.size()));
}

void Write(LogSeverity severity, std::string_view message, std::string stackTrace) {
    LogState& state = State();
    WriteToSink(state, severity, message);
    if (t_notifying || state.listenerCount.load() == 0) {
        return;
    }

    const LogMessage entry{severity, std::string(message), std::move(stackTrace)};
    NotifyingScope scope;
    state.listeners.ForEach([&](const Log::Listener& listener) {
        try {
            listener(entry);
        } catch (const std::exception& error) {
            WriteToSink(state, LogSeverity::Error,
                        std::string("Log listener failed: ") + error.what());
        } catch (...) {
            WriteToSink(state, LogSeverity::Error, "Log listener failed.");
        }
    });
}

}  // namespace

void Log::Info(std::string_view message) {
    Write(LogSeverity::Info, message, {});
}

void Log::Warning(std::string_view message) {
    Write(LogSeverity::Warning, message, CaptureStackTraceIfListened());
}

void Log::Error(std::string_view message) {
    Write(LogSeverity::Error, message, CaptureStackTraceIfListened());
}

void Log::Exception(std::string_view message) {
    Write(LogSeverity::Exception, message, CaptureStackTraceIfListened());
}

Log::ListenerId Log::AddListener(Listener listener) {
    if (!listener) {
        return 0;
    }
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    const ListenerId id = state.listeners.Add(std::move(listener));
    state.listenerCount.store(state.listeners.Count());
    return id;
}

void Log::RemoveListener(ListenerId id) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.listeners.Remove(id);
    state.listenerCount.store(state.listeners.Count());
}

void Log::SetLevel(LogSeverity minimum) {
    State().level.store(minimum);
}

void Log::SetSinkEnabled(bool enabled) {
    State().sinkEnabled.store(enabled);
}

}  // namespace engine
