#pragma once

#include <functional>

#include "engine/Object.h"

namespace game {

// Integer bit flags.
class FlagsHelper {
public:
    // True when value and flag share any bit.
    static bool HasFlag(int value, int flag) { return (value & flag) != 0; }
    static void AddFlag(int& value, int flag) { value |= flag; }
    static void RemoveFlag(int& value, int flag) { value &= ~flag; }
};

class RangeCheck {
public:
    // exclusive: min < value < max; otherwise min <= value <= max.
    static bool InRange(float value, float min, float max, bool exclusive) {
        return exclusive ? (min < value && value < max) : (min <= value && value <= max);
    }
};

// Keeps its scene object across scene loads.
class PersistentObject : public engine::Component {
protected:
    void Awake() override { Object().SetSurvivesLoads(true); }
};

// Counts down while running and calls its callback once when the time is up.
class CountdownTimer {
public:
    CountdownTimer(float duration, std::function<void()> callback)
        : m_remaining(duration), m_duration(duration), m_callback(std::move(callback)) {}

    void Tick(float dt) {
        if (!m_running) {
            return;
        }
        m_remaining -= dt;
        if (m_remaining <= 0.0f) {
            m_running = false;
            if (m_callback) {
                m_callback();
            }
        }
    }
    void Reset() {
        m_running = true;
        m_remaining = m_duration;
    }
    // remaining / duration, as a plain float quotient (a zero duration gives inf or NaN).
    float Progress() const { return m_remaining / m_duration; }
    void SetDuration(float duration) { m_duration = duration; }
    void Stop() { m_running = false; }

    bool IsRunning() const { return m_running; }
    float Remaining() const { return m_remaining; }
    float Duration() const { return m_duration; }

private:
    bool m_running = true;
    float m_remaining;
    float m_duration;
    std::function<void()> m_callback;
};

}  // namespace game
