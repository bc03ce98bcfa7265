/*
 * Converts save dates between 100-nanosecond ticks, calendar dates, ISO 8601 text and the older
 * 64-bit form. The calendar helpers count days from 1970-01-01, while SaveDate counts from
 * 0001-01-01, so kDaysToUnixEpoch is added on the way in and taken off on the way out. Parse, Now
 * and FromBinary all end in FromTicks, whose clamp keeps the ticks in the range ToIso8601 can
 * write with a four-digit year.
 */
#include "player/entity/SaveDate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace game {

namespace {

// The ticks from 0001-01-01 to 1970-01-01: 719162 days of 864,000,000,000 ticks.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so the leap day falls at its end and needs no special case.
    // January and February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero; the -399 makes it round down for negative years, which keeps
    // yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year: March 1 gives 0, January 1 gives 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days. For 1970-01-01 the era is 4 and doe 135080, so 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// DaysFromCivil(1, 1, 1) is 306 - 719468 = -719162, so this is 719162.
constexpr std::int64_t kDaysToUnixEpoch = -DaysFromCivil(1, 1, 1);

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The inverse of DaysFromCivil. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10,
// which is January 1 of 1969 + 1 = 1970.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of a leap year isn't counted
    // into the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12, as it indexes the table; Parse tests the month before calling this.
constexpr unsigned DaysInMonth(std::int64_t y, unsigned m) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads count decimal digits at pos; false when they are not all digits.
bool Digits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // pos moves only when all the digits were read; value may have changed even on failure.
    pos += count;
    return true;
}

// Leaves pos alone on a mismatch, so alternatives and optional parts can be tried one after
// another.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

SaveDate SaveDate::FromTicks(std::int64_t ticks) {
    return SaveDate(std::clamp<std::int64_t>(ticks, 0, kMaxTicks));
}

SaveDate SaveDate::FromBinary(std::int64_t binary) {
    // Masked as unsigned, since the top bits may make the signed value negative. 62 bits can still
    // exceed kMaxTicks, so the clamp in FromTicks is needed as well.
    constexpr std::uint64_t kTickBits = (std::uint64_t{1} << 62) - 1;
    return FromTicks(static_cast<std::int64_t>(static_cast<std::uint64_t>(binary) & kTickBits));
}

std::optional<SaveDate> SaveDate::Parse(std::string_view text) {
    std::size_t pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day)) {
        return std::nullopt;
    }
    if (!Expect(text, pos, 'T') && !Expect(text, pos, ' ')) {
        return std::nullopt;
    }
    if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute) ||
        !Expect(text, pos, ':') || !Digits(text, pos, 2, second)) {
        return std::nullopt;
    }
    std::int64_t fraction = 0;
    if (Expect(text, pos, '.')) {
        std::int64_t scale = kTicksPerSecond;
        const std::size_t first = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // For ".5" scale drops to 1,000,000 and fraction becomes 5,000,000. After seven digits
            // scale is 1, and further digits are read but cut off, not rounded.
            if (scale > 1) {
                scale /= 10;
                fraction += (text[pos] - '0') * scale;
            }
            ++pos;
        }
        if (pos == first) {
            return std::nullopt;
        }
    }
    std::int64_t offsetTicks = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool ahead = text[pos] == '+';
        ++pos;
        int offsetHours = 0;
        int offsetMinutes = 0;
        if (!Digits(text, pos, 2, offsetHours) || !Expect(text, pos, ':') ||
            !Digits(text, pos, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        // "+02:00" gives 72,000,000,000 ticks. They are subtracted below, so 12:00+02:00 becomes
        // 10:00 UTC.
        offsetTicks = (offsetHours * 3600LL + offsetMinutes * 60LL) * kTicksPerSecond;
        offsetTicks = ahead ? offsetTicks : -offsetTicks;
    } else {
        // The result is ignored because the "Z" is optional: a time without a zone is taken as
        // UTC.
        Expect(text, pos, 'Z');
    }
    // Text left over after the date rejects it. The month's range is tested before DaysInMonth
    // uses it, and a second of 60 isn't accepted.
    if (pos != text.size() || year < 1 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month)) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDaysToUnixEpoch;
    const std::int64_t ticks = days * kTicksPerDay +
                               (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond +
                               fraction - offsetTicks;
    // An offset can push a date past either end: "0001-01-01T00:00:00+01:00" comes out negative
    // and is clamped to the zero date.
    return FromTicks(ticks);
}

SaveDate SaveDate::Now() {
    const auto sinceEpoch = std::chrono::duration_cast<
        std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(
        std::chrono::system_clock::now().time_since_epoch());
    return FromTicks(kUnixEpochTicks + sinceEpoch.count());
}

std::string SaveDate::ToIso8601() const {
    const std::int64_t days = m_ticks / kTicksPerDay;
    const std::int64_t inDay = m_ticks % kTicksPerDay;
    const Civil date = CivilFromDays(days - kDaysToUnixEpoch);
    const std::int64_t seconds = inDay / kTicksPerSecond;
    std::int64_t fraction = inDay % kTicksPerSecond;
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    std::string result = text;
    // The test also protects the loop, which would never end on 0. Trailing zeros go and the width
    // keeps the leading ones: 5,000,000 gives ".5" and 500,000 gives ".05".
    if (fraction != 0) {
        int digits = 7;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        std::snprintf(text, sizeof text, ".%0*lld", digits, static_cast<long long>(fraction));
        result += text;
    }
    // Parse accepts text without a zone, so the zero date reads back as itself.
    if (m_ticks != 0) {
        result += 'Z';
    }
    return result;
}

}  // namespace game
