/*
 * Runs a clock held as a fraction of a day and derives the sun's angle, its intensity and the
 * ambient colour from it. Init restores the clock through LoadState, which adds the real time
 * since the last save; Tick then advances it, relighting on each call but turning the sun only
 * when a timer runs out. Serialize stores the time with its moment, the pair the next load needs.
 * ReadFields should come before Init, because the catch-up already divides by the day length.
 */
#include "world/environment/DayNightCycle.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/data/DataManager.h"
#include "core/flow/GameManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace game {

namespace {

// Null while there is no SaveLoadManager; Init, LoadState and Teardown each check for that.
CommonComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetCommonComponentSaver() : nullptr;
}

// Stable, so keys with equal times keep their listed order. Inside a curve such a pair makes a
// step: the value runs up to the first key and continues from the second.
template <class Key>
void SortKeys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The pair of keys around time and the blend between them.
template <class Key, class Value, class Mix>
Value EvaluateKeys(const std::vector<Key>& keys, float time, Value fallback, Value Key::*value,
                   Mix mix) {
    if (keys.empty()) {
        return fallback;
    }
    // Written as a negation so that a NaN time also ends here and never reaches the search below.
    if (!(time > keys.front().time)) {
        return keys.front().*value;
    }
    if (time >= keys.back().time) {
        return keys.back().*value;
    }
    // The time now lies strictly between the first and last key, so the result is neither begin
    // nor end and both neighbours exist. With keys at 0.2 and 0.6, time 0.3 blends by 0.1 / 0.4 =
    // 0.25.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const Key& key) { return t < key.time; });
    const Key& b = *after;
    const Key& a = *(after - 1);
    const float span = b.time - a.time;
    return mix(a.*value, b.*value, span > 0.0f ? (time - a.time) / span : 1.0f);
}

}  // namespace

// --- curves ---

ColorGradient::ColorGradient(std::vector<Key> keys) : m_keys(std::move(keys)) {
    SortKeys(m_keys);
}

engine::Color ColorGradient::Evaluate(float time) const {
    return EvaluateKeys(m_keys, time, engine::Color::White(), &Key::color,
                        [](const engine::Color& a, const engine::Color& b, float t) {
                            return engine::Color::Lerp(a, b, t);
                        });
}

FloatCurve::FloatCurve(std::vector<Key> keys) : m_keys(std::move(keys)) {
    SortKeys(m_keys);
}

float FloatCurve::Evaluate(float time) const {
    return EvaluateKeys(m_keys, time, 1.0f, &Key::value,
                        [](float a, float b, float t) { return a + (b - a) * t; });
}

// --- save time ---

namespace SaveTime {

std::int64_t EncodeUtc(std::int64_t ticks) {
    // Both top bits are cleared before the flag is set, so encoding an already flagged count gives
    // the same result.
    return (ticks & ~(std::int64_t{3} << 62)) | kUtcFlag;
}

std::int64_t Decode(std::int64_t stored) {
    return stored & ~(std::int64_t{3} << 62);
}

std::int64_t NowUtcTicks() {
    using namespace std::chrono;
    const auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    // One microsecond is ten ticks, so a second adds 10,000,000.
    return kUnixEpochTicks + since.count() * 10;
}

}  // namespace SaveTime

// --- DayNightSaveModel ---

DayNightSaveModel::DayNightSaveModel(std::int64_t nowTicks) : LastSaveTime(nowTicks) {}

DayNightSaveModel::DayNightSaveModel(const engine::Json& node, std::int64_t nowTicks)
    : LastSaveTime(nowTicks) {
    // Both fields already hold their defaults here, so each one falls back on its own when its
    // entry is missing or of the wrong type.
    if (!node.is_object()) {
        return;
    }
    const auto time = node.find("CurrentTimeOfDay");
    if (time != node.end() && time->is_number()) {
        CurrentTimeOfDay = time->get<float>();
    }
    const auto saved = node.find("LastSaveTime");
    if (saved != node.end() && saved->is_number_integer()) {
        // A number with the top bit set only fits the unsigned type; the cast carries its bits
        // over for Decode to strip.
        LastSaveTime = SaveTime::Decode(saved->is_number_unsigned()
                                            ? static_cast<std::int64_t>(saved->get<std::uint64_t>())
                                            : saved->get<std::int64_t>());
    }
}

engine::Json DayNightSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["CurrentTimeOfDay"] = CurrentTimeOfDay;
    json["LastSaveTime"] = SaveTime::EncodeUtc(LastSaveTime);
    return json;
}

float CatchUpTimeOfDay(float storedTime, double elapsedSeconds, float secondsInFullDay) {
    // An unusable day length or elapsed time counts as no time passed; the stored time is still
    // wrapped below.
    if (!(secondsInFullDay > 0.0f) || !std::isfinite(elapsedSeconds)) {
        elapsedSeconds = 0.0;
        secondsInFullDay = 1.0f;
    }
    const double stored =
        std::isfinite(storedTime) ? storedTime : DayNightSaveModel::kDefaultTimeOfDay;
    // Whole days drop out first. From 0.35 with a 1200 s day, 1500 s is 1.25 days, leaving 0.25
    // and giving 0.60; -600 s gives -0.15, which wraps to 0.85.
    const double days = std::fmod(elapsedSeconds / secondsInFullDay, 1.0);
    double time = std::fmod(days + stored, 1.0);
    if (time < 0.0) {
        time += 1.0;
    }
    const float result = static_cast<float>(time);
    // A double just under 1 can round up to 1.0f when narrowed, which would leave the range, so it
    // becomes midnight.
    return result < 1.0f ? result : 0.0f;
}

// --- DayNightCycleController ---

std::int64_t DayNightCycleController::Now() const {
    return m_clock ? m_clock() : SaveTime::NowUtcTicks();
}

void DayNightCycleController::SetSecondsInFullDay(float seconds) {
    // The negated test catches NaN along with zero and negatives. Tick divides by this length, so
    // a refused value must leave the old one in place.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        engine::Log::Error("Day length " + std::to_string(seconds) + " s is refused; a day keeps " +
                           std::to_string(m_secondsInFullDay) + " s");
        return;
    }
    m_secondsInFullDay = seconds;
}

void DayNightCycleController::Init() {
    m_light.Reset(GetComponent<engine::Light>());
    if (engine::Light* light = m_light.Get()) {
        // Read before LoadState, whose ApplyLighting overwrites the light's intensity with the
        // scaled one.
        m_sunInitialIntensity = light->intensity;
    }
    // The flag keeps a repeated Init from registering twice.
    if (CommonComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
    LoadState();
}

// Ends in one of three ways: a readable object is caught up to now, an empty or absent record
// starts a new day, and an unusable one also starts a new day but clears m_recordUsable, which
// makes IsDirty return false.
void DayNightCycleController::LoadState() {
    const std::int64_t now = Now();
    CommonComponentSaver* saver = Saver();
    const RecordLoad record = saver != nullptr ? saver->LoadRecord(*this) : RecordLoad{};
    m_recordUsable = true;
    std::optional<engine::Json> json;
    if (record.status == RecordStatus::Read && !record.text.empty()) {
        // With exceptions turned off, bad text comes back as a discarded value, tested on the next
        // line.
        json = engine::Json::parse(record.text, nullptr, false);
        if (json->is_discarded() || !json->is_object()) {
            saver->KeepUnparsable(*this);
            json.reset();
            m_recordUsable = false;
        }
    } else if (record.status == RecordStatus::Unreadable) {
        m_recordUsable = false;
    }
    if (!m_recordUsable) {
        engine::Log::Error("Common record " + SaveKey() +
                           " can't be used; it is kept as it is and the day starts at 08:24");
        if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
            saves->ReportDamagedSave();
        }
    }
    if (!json) {
        m_saveModel.emplace(now);
        m_currentTimeOfDay = DayNightSaveModel::kDefaultTimeOfDay;
    } else {
        m_saveModel.emplace(*json, now);
        // Ticks to seconds: 15,000,000,000 ticks are 1500 s. The result is negative if the clock
        // was set back.
        const double elapsed =
            static_cast<double>(now - m_saveModel->LastSaveTime) / SaveTime::kTicksPerSecond;
        m_currentTimeOfDay =
            CatchUpTimeOfDay(m_saveModel->CurrentTimeOfDay, elapsed, m_secondsInFullDay);
    }
    // A turn still running would pull the sun away from the angles set directly below.
    if (m_sunTurn) {
        m_sunTurn->Kill();
    }
    GetTransform().SetLocalEulerAngles(SunAngles(m_currentTimeOfDay));
    m_updateTimer = TickTimer;
    StartSunTurn();
    ApplyLighting();
}

void DayNightCycleController::Tick(float dt) {
    m_currentTimeOfDay += dt / m_secondsInFullDay;
    if (m_currentTimeOfDay >= 1.0f) {
        // fmod rather than subtracting 1, since SkipHours may have added several days: 2.4 becomes
        // 0.4.
        m_currentTimeOfDay = std::fmod(m_currentTimeOfDay, 1.0f);
    }
    ApplyLighting();
    m_updateTimer -= dt;
    if (m_updateTimer <= 0.0f) {
        // Adding the interval instead of resetting carries the overshoot: a timer at -0.02
        // restarts at 9.98, so turns don't drift later.
        m_updateTimer += TickTimer;
        StartSunTurn();
    }
}

void DayNightCycleController::SkipHours(float hours) {
    m_currentTimeOfDay += hours / 24.0f;
    // Turns the sun at once; m_updateTimer is untouched, so the next regular turn keeps its
    // moment.
    StartSunTurn();
    ApplyLighting();
}

void DayNightCycleController::Teardown() {
    if (m_sunTurn) {
        m_sunTurn->Kill();
    }
    if (CommonComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    // Cleared so that a later Init registers again.
    m_registered = false;
}

std::string DayNightCycleController::Serialize() {
    // Covers a call that comes before LoadState has created the model.
    if (!m_saveModel) {
        m_saveModel.emplace(Now());
    }
    m_saveModel->CurrentTimeOfDay = m_currentTimeOfDay;
    m_saveModel->LastSaveTime = Now();
    return m_saveModel->ToJson().dump();
}

void DayNightCycleController::StartSunTurn() {
    if (m_sunTurn) {
        m_sunTurn->Kill();
    }
    engine::Tween& turn =
        engine::Tweens::LocalRotate(GetTransform(), SunAngles(m_currentTimeOfDay), kSunTurnSeconds);
    m_sunTurn.Reset(&turn);
}

// Settings given through SetRenderSettings win; otherwise a null at any step of the manager chain
// yields null, and ApplyLighting leaves the ambient colour alone.
engine::RenderSettings* DayNightCycleController::RenderTarget() const {
    if (m_renderSettings != nullptr) {
        return m_renderSettings;
    }
    GameManager* manager = GameManager::Instance();
    DataManager* data = manager != nullptr ? manager->DataManager() : nullptr;
    ResourcesManager* resources = data != nullptr ? data->ResourcesManager() : nullptr;
    return resources != nullptr ? &resources->Graphics().render : nullptr;
}

void DayNightCycleController::ApplyLighting() {
    engine::Light* light = m_light.Get();
    // Without a light the ambient colour isn't touched either.
    if (light == nullptr) {
        return;
    }
    if (engine::RenderSettings* settings = RenderTarget()) {
        settings->ambientLight = m_nightDayAmbientColor.Evaluate(m_currentTimeOfDay);
    }
    // Scales the intensity kept by Init, not the current one, or the factor would compound on each
    // tick: 1.5 at factor 0.5 stays 0.75.
    light->intensity = m_sunInitialIntensity * m_intensityCurve.Evaluate(m_currentTimeOfDay);
}

void DayNightCycleController::ReadFields(const engine::Json& fields) {
    if (JsonExtensions::HasValue(fields, "_secondsInFullDay")) {
        // The fallback of 0 is a length SetSecondsInFullDay refuses, so the current one stays.
        SetSecondsInFullDay(JsonExtensions::GetFloat(fields, "_secondsInFullDay", 0.0f));
    }
    const engine::Json& colours = JsonExtensions::GetArray(fields, "_nightDayAmbientColor");
    if (colours.is_array()) {
        std::vector<ColorGradient::Key> keys;
        for (const engine::Json& key : colours) {
            // A malformed key is skipped and the rest are kept; a missing or non-numeric alpha
            // becomes 1.
            if (key.is_array() && key.size() >= 4 && key[0].is_number() && key[1].is_number() &&
                key[2].is_number() && key[3].is_number()) {
                const float alpha = key.size() >= 5 && key[4].is_number() ? key[4].get<float>() : 1;
                keys.push_back(
                    {key[0].get<float>(), engine::Color(key[1].get<float>(), key[2].get<float>(),
                                                        key[3].get<float>(), alpha)});
            }
        }
        // An array without one usable key still replaces the gradient, which then evaluates to
        // white.
        m_nightDayAmbientColor = ColorGradient(std::move(keys));
    }
    const engine::Json& curve = JsonExtensions::GetArray(fields, "_intensityCurve");
    if (curve.is_array()) {
        std::vector<FloatCurve::Key> keys;
        for (const engine::Json& key : curve) {
            if (key.is_array() && key.size() >= 2 && key[0].is_number() && key[1].is_number()) {
                keys.push_back({key[0].get<float>(), key[1].get<float>()});
            }
        }
        // Likewise, an array without usable keys leaves a constant factor of 1.
        m_intensityCurve = FloatCurve(std::move(keys));
    }
}

}  // namespace game
