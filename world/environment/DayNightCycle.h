#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Tween.h"

// The time of day of a level with a sun: a fraction of a day (0 midnight, 0.25 06:00, 0.5
// noon) that runs with real time, turns the sun every 10 seconds, colours the ambient light and
// scales the sun's intensity. It is saved in the common record "time_controller" with the
// moment of saving, and on the next load it is advanced by the real time that passed meanwhile.
//
// Scene set-up (component "DayNightCycleController" on the sun's object, beside its "Light"):
//   "_secondsInFullDay": real seconds per game day (default 1200; zero, negative or not a
//       number is refused and the default kept).
//   "_nightDayAmbientColor": [[t, r, g, b, a], ...] colour keys over the day fraction.
//   "_intensityCurve": [[t, value], ...] keys of the sun's intensity factor over the day.
// Both are evaluated linearly between keys and held flat before the first and after the last.

namespace game {

// Colour keys over 0..1, evaluated linearly; white without keys.
class ColorGradient {
public:
    struct Key {
        float time;
        engine::Color color;
    };
    ColorGradient() = default;
    explicit ColorGradient(std::vector<Key> keys);
    engine::Color Evaluate(float time) const;
    const std::vector<Key>& Keys() const { return m_keys; }

private:
    std::vector<Key> m_keys;
};

// Value keys over a float axis, evaluated linearly; 1 without keys.
class FloatCurve {
public:
    struct Key {
        float time;
        float value;
    };
    FloatCurve() = default;
    explicit FloatCurve(std::vector<Key> keys);
    float Evaluate(float time) const;

private:
    std::vector<Key> m_keys;
};

// The moment of saving, as a count of 100-nanosecond intervals since 0001-01-01 00:00:00.
namespace SaveTime {
inline constexpr std::int64_t kUtcFlag = std::int64_t{1} << 62;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 00:00:00 in that count.
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The stored form: the count with bit 62 set.
std::int64_t EncodeUtc(std::int64_t ticks);
// Top bits 01: UTC, the flag removed; 00: a plain count, unchanged; others: the two top bits
// removed.
std::int64_t Decode(std::int64_t stored);
// Now, as a plain count.
std::int64_t NowUtcTicks();
}  // namespace SaveTime

// The saved time of day.
class DayNightSaveModel {
public:
    static constexpr float kDefaultTimeOfDay = 0.35f;

    // A new record: time 0.35, saved now.
    explicit DayNightSaveModel(std::int64_t nowTicks);
    // "CurrentTimeOfDay" (0.35 when absent or not a number) and "LastSaveTime" (now when absent,
    // null or not an integer).
    DayNightSaveModel(const engine::Json& node, std::int64_t nowTicks);
    // {"CurrentTimeOfDay": ..., "LastSaveTime": ...}, in this order.
    engine::Json ToJson() const;

    float CurrentTimeOfDay = kDefaultTimeOfDay;
    std::int64_t LastSaveTime = 0;  // Plain count.
};

// The day fraction after elapsedSeconds of real time, starting from storedTime: always in
// [0, 1), however long or negative (a clock set back) the time was.
float CatchUpTimeOfDay(float storedTime, double elapsedSeconds, float secondsInFullDay);

class DayNightCycleController : public engine::Component, public ISaveableComponent {
public:
    // Seconds between sun turns.
    static constexpr float TickTimer = 10.0f;
    static constexpr float kSunTurnSeconds = 1.0f;
    static constexpr float kDefaultSecondsInFullDay = 1200.0f;
    static constexpr float kSunYaw = -30.0f;

    using UtcClock = std::function<std::int64_t()>;

    // Caches the light and its intensity, registers with the common saver, then LoadState.
    void Init();
    void Tick(float dt);
    void Teardown();
    // Adds hours / 24 without wrapping (the next tick wraps), turns the sun and lights the scene.
    void SkipHours(float hours);
    float CurrentTimeOfDay() const { return m_currentTimeOfDay; }

    std::string SaveKey() const override { return "time_controller"; }
    std::string Serialize() override;
    // Always, so every save pass writes the time; never once a stored record proved unusable.
    bool IsDirty() const override { return m_recordUsable; }
    void SetDirty(bool dirty) override { (void)dirty; }

    void ReadFields(const engine::Json& fields) override;

    // The sun's local Euler angles for a day fraction.
    static engine::Vector3 SunAngles(float time) { return {time * 360.0f - 90.0f, kSunYaw, 0}; }

    // Scene data and test hooks.
    void SetSecondsInFullDay(float seconds);
    float SecondsInFullDay() const { return m_secondsInFullDay; }
    void SetAmbientGradient(ColorGradient gradient) {
        m_nightDayAmbientColor = std::move(gradient);
    }
    void SetIntensityCurve(FloatCurve curve) { m_intensityCurve = std::move(curve); }
    // Where the ambient colour goes; by default the game's render settings.
    void SetRenderSettings(engine::RenderSettings* settings) { m_renderSettings = settings; }
    void SetClock(UtcClock clock) { m_clock = std::move(clock); }
    float UpdateTimer() const { return m_updateTimer; }
    float SunInitialIntensity() const { return m_sunInitialIntensity; }

private:
    void LoadState();
    void StartSunTurn();
    void ApplyLighting();
    std::int64_t Now() const;
    engine::RenderSettings* RenderTarget() const;

    ColorGradient m_nightDayAmbientColor;
    FloatCurve m_intensityCurve;
    float m_secondsInFullDay = kDefaultSecondsInFullDay;
    engine::Handle<engine::Light> m_light;
    float m_sunInitialIntensity = 1.0f;
    float m_currentTimeOfDay = DayNightSaveModel::kDefaultTimeOfDay;
    float m_updateTimer = TickTimer;
    engine::Handle<engine::Tween> m_sunTurn;
    std::optional<DayNightSaveModel> m_saveModel;
    engine::RenderSettings* m_renderSettings = nullptr;
    UtcClock m_clock;
    bool m_registered = false;
    bool m_recordUsable = true;
};

}  // namespace game
