#pragma once

#include <functional>
#include <utility>

#include "engine/ListenerList.h"

namespace engine {

// A list of callbacks raised together, with the walk rules of ListenerList: a callback may
// connect or disconnect callbacks while the signal is raised; disconnected ones are not called
// any more, new ones are called from the next raise.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    // The callback stays until the connection is disconnected or destroyed. An empty callback
    // is not added and gets an empty connection.
    Connection Connect(Callback callback) {
        if (!callback) {
            return {};
        }
        return m_callbacks.Connect(std::move(callback));
    }
    // The callback stays for the life of the signal: for callbacks that guard what they use
    // (weak handles) or that belong to the signal's own object.
    void Add(Callback callback) {
        if (callback) {
            m_callbacks.Add(std::move(callback));
        }
    }

    void Clear() { m_callbacks.Clear(); }
    bool Empty() const { return m_callbacks.Empty(); }

    void Raise(Args... args) {
        m_callbacks.ForEach([&](const Callback& callback) { callback(args...); });
    }

private:
    ListenerList<Callback> m_callbacks;
};

}  // namespace engine
