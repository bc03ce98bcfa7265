#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// A date and time of a save record: 100-nanosecond ticks since 0001-01-01T00:00:00, from the
// zero date to the last tick of 9999-12-31. Written as ISO 8601 text
// ("2026-12-30T12:03:44.5Z"); also read from the 64-bit form older records hold (the ticks in
// the low 62 bits, the kind of the date in the top 2). Every conversion saturates at the two
// ends of the range instead of wrapping.
class SaveDate {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // 9999-12-31T23:59:59.9999999.
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

    // The zero date, 0001-01-01T00:00:00.
    SaveDate() = default;

    static SaveDate FromTicks(std::int64_t ticks);
    // The 64-bit form: its low 62 bits are the ticks, the top 2 bits are ignored.
    static SaveDate FromBinary(std::int64_t binary);
    // "YYYY-MM-DDTHH:MM:SS", with an optional fraction of a second (up to 7 digits are kept)
    // and an optional "Z" or "+HH:MM" / "-HH:MM" offset, which is taken off to give UTC. A
    // space may stand for the "T". Nothing when the text is not such a date.
    static std::optional<SaveDate> Parse(std::string_view text);
    // The present moment, UTC.
    static SaveDate Now();

    std::int64_t Ticks() const { return m_ticks; }
    // UTC with a "Z", the fraction only when there is one; the zero date has no zone (it is no
    // moment in any zone): "0001-01-01T00:00:00".
    std::string ToIso8601() const;

    bool operator==(const SaveDate&) const = default;

private:
    explicit SaveDate(std::int64_t ticks) : m_ticks(ticks) {}
    std::int64_t m_ticks = 0;
};

}  // namespace game
