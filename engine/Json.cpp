/*
 * Turns JSON text into a Json tree in at most two attempts. ParseJson runs a FastReader over the
 * text first, and when that returns false it throws the partial tree away and parses the same text
 * again from the start with the library. The reader is a recursive descent: ReadValue picks a
 * reader from the first character, and ReadObject and ReadArray call back into it with a growing
 * depth. They all share one cursor, and false from a reader passes straight up to ParseJson, so
 * nothing has to be undone on failure.
 */
#include "engine/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace engine {

namespace {

// A single-pass reader for the common shape of our documents. It builds the same nodes as the
// library's parser; anything it does not handle itself (a failure, an out-of-range number, very
// deep nesting) makes it give up, and the library's parser then decides, so that the accepted
// documents, their values and the rejected ones are exactly the library's.
class FastReader {
public:
    // Keeps only pointers into the text, so the text must outlive the reader. An empty text starts
    // with both pointers equal, which ReadValue refuses.
    explicit FastReader(std::string_view text)
        : m_at(text.data()), m_end(text.data() + text.size()) {}

    // True only when one value, with optional whitespace around it, fills the whole text. On
    // false, out may hold a half-built tree and must not be used.
    bool ReadDocument(Json& out) {
        // A byte-order mark may lead the document.
        if (m_end - m_at >= 3 && static_cast<unsigned char>(m_at[0]) == 0xEF &&
            static_cast<unsigned char>(m_at[1]) == 0xBB &&
            static_cast<unsigned char>(m_at[2]) == 0xBF) {
            // The bytes are compared as unsigned char because plain char may be signed, and 0xEF
            // would then be negative and never match.
            m_at += 3;
        }
        SkipSpace();
        if (!ReadValue(out, 0)) {
            return false;
        }
        SkipSpace();
        // Leftover text counts as failure: in "1 2" the cursor stops at the 2, so the document is
        // not accepted here.
        return m_at == m_end;
    }

private:
    // Deeper documents are left to the library's parser, which does not recurse.
    static constexpr int kMaxDepth = 200;

    void SkipSpace() {
        // Only the four whitespace characters of JSON are skipped. Anything else stays under the
        // cursor for the next reader to accept or refuse.
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    // Moves the cursor only on a full match. The length is compared first so that the view never
    // reaches past m_end. What follows the word is not checked here: for "nullx" this succeeds,
    // and the caller then fails on the x.
    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            std::string_view(m_at, word.size()) != word) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    // The depth passed in is the number of containers already open, 0 for the document itself;
    // objects and arrays both add one. Scalars pass no depth on because they cannot nest.
    bool ReadValue(Json& out, int depth) {
        if (m_at == m_end) {
            return false;
        }
        switch (*m_at) {
            case '{':
                return ReadObject(out, depth + 1);
            case '[':
                return ReadArray(out, depth + 1);
            case '"':
                // The node becomes an empty string first, so that ReadString can write straight
                // into its storage without a temporary.
                out = Json(Json::value_t::string);
                return ReadString(out.get_ref<Json::string_t&>());
            case 't':
                out = true;
                return Literal("true");
            case 'f':
                out = false;
                return Literal("false");
            case 'n':
                out = nullptr;
                return Literal("null");
            default:
                // Also the way out for characters that start no value: ReadNumber refuses whatever
                // is not a digit or a minus sign followed by a digit. This is how the trailing
                // comma in "[1,]" fails, since the value after the comma would start with ']'.
                return ReadNumber(out);
        }
    }

    // Expects the cursor on '{'. The depth is 1 for an outermost object and selects its member
    // buffer, index depth - 1. Arrays raise the depth too, so in {"a":[{}]} the inner object has
    // depth 3.
    bool ReadObject(Json& out, int depth) {
        if (depth > kMaxDepth) {
            return false;
        }
        ++m_at;
        out = Json::object();
        SkipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return true;
        }
        // The members are gathered in a movable buffer first: the node's own container holds
        // pairs with const keys, which a growing vector copies, subtrees and all.
        if (m_members.size() < static_cast<std::size_t>(depth)) {
            m_members.resize(static_cast<std::size_t>(depth));
        }
        std::vector<std::pair<std::string, Json>>& members =
            m_members[static_cast<std::size_t>(depth) - 1];
        members.clear();
        while (true) {
            // Checked at the start of each round, so after a comma another key is required and
            // {"a":1,} fails here.
            if (m_at == m_end || *m_at != '"') {
                return false;
            }
            std::string key;
            if (!ReadString(key)) {
                return false;
            }
            SkipSpace();
            if (m_at == m_end || *m_at != ':') {
                return false;
            }
            ++m_at;
            SkipSpace();
            // A repeated key keeps its first place and takes the later value, as the library's
            // parser does.
            const auto existing =
                std::find_if(members.begin(), members.end(),
                             [&key](const auto& member) { return member.first == key; });
            if (existing != members.end()) {
                // The later value is read into a local and replaces the earlier one only when
                // complete: {"a":1,"b":2,"a":3} gives a = 3 followed by b = 2.
                Json value;
                if (!ReadValue(value, depth)) {
                    return false;
                }
                existing->second = std::move(value);
            } else {
                // The member is added with a null value and then filled in place, which spares
                // moving a finished subtree into the buffer.
                members.emplace_back(std::move(key), nullptr);
                // A nested object uses only deeper buffers, so this reference holds.
                if (!ReadValue(members.back().second, depth)) {
                    return false;
                }
            }
            SkipSpace();
            if (m_at == m_end) {
                return false;
            }
            if (*m_at == ',') {
                ++m_at;
                SkipSpace();
                continue;
            }
            if (*m_at == '}') {
                ++m_at;
                break;
            }
            return false;
        }
        auto& target = out.get_ref<Json::object_t&>();
        target.reserve(members.size());
        for (auto& [key, value] : members) {
            // Appends to the underlying container directly. Repeated keys were merged while
            // reading, so no lookup is needed here, and the members keep the order of the
            // document.
            target.Container::emplace_back(std::move(key), std::move(value));
        }
        // Drops the moved-from pairs but keeps the buffer's capacity for the next object at this
        // depth.
        members.clear();
        return true;
    }

    bool ReadArray(Json& out, int depth) {
        if (depth > kMaxDepth) {
            return false;
        }
        ++m_at;
        out = Json::array();
        auto& elements = out.get_ref<Json::array_t&>();
        SkipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return true;
        }
        while (true) {
            // Each element is added as null and filled where it lies. Nested reads touch only that
            // element, never this array, so the reference from back() stays valid during the call.
            elements.emplace_back();
            if (!ReadValue(elements.back(), depth)) {
                return false;
            }
            SkipSpace();
            if (m_at == m_end) {
                return false;
            }
            if (*m_at == ',') {
                ++m_at;
                SkipSpace();
                continue;
            }
            if (*m_at == ']') {
                ++m_at;
                return true;
            }
            return false;
        }
    }

    bool ReadHex4(std::uint32_t& code) {
        if (m_end - m_at < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(m_at[i]);
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        m_at += 4;
        return true;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate, which the caller ensures. The
    // lead byte carries the top bits and each following byte six more: 0xE9 becomes C3 A9, and
    // 0x1F600 becomes F0 9F 98 80.
    static void AppendUtf8(std::string& text, std::uint32_t code) {
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // One well-formed UTF-8 sequence (no overlong forms, no surrogates, nothing past U+10FFFF).
    bool SkipUtf8Sequence() {
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(m_at[i]); };
        const auto in = [](unsigned char b, unsigned char low, unsigned char high) {
            return b >= low && b <= high;
        };
        // Needs at least one unread byte. The tests on left come before the reads of later bytes,
        // so a sequence cut off by the end of the text is refused without reading past it.
        const unsigned char lead = byte(0);
        const std::ptrdiff_t left = m_end - m_at;
        std::ptrdiff_t length = 0;
        bool valid = false;
        if (in(lead, 0xC2, 0xDF)) {
            length = 2;
            valid = left >= 2 && in(byte(1), 0x80, 0xBF);
        } else if (in(lead, 0xE0, 0xEF)) {
            length = 3;
            // The second byte has a narrower range after some leads: E0 needs A0 or more, or the
            // form would be overlong, and ED allows at most 9F, as ED A0 would begin the
            // surrogates. F0 and F4 below are limited likewise, against overlong forms and values
            // past U+10FFFF.
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            valid = left >= 3 && in(byte(1), low, high) && in(byte(2), 0x80, 0xBF);
        } else if (in(lead, 0xF0, 0xF4)) {
            length = 4;
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            valid = left >= 4 && in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) &&
                    in(byte(3), 0x80, 0xBF);
        }
        // Leads outside the three ranges arrive here with valid still false: stray continuation
        // bytes 80 to BF, the overlong leads C0 and C1, and F5 upwards.
        if (!valid) {
            return false;
        }
        m_at += length;
        return true;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one. Decoded text is
    // appended, so the string passed in should be empty.
    bool ReadString(std::string& text) {
        ++m_at;
        while (true) {
            // The plain run up to the next quote, escape, control or non-ASCII byte.
            const char* run = m_at;
            while (m_at != m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++m_at;
            }
            text.append(run, static_cast<std::size_t>(m_at - run));
            if (m_at == m_end) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            // Control characters must be escaped: a raw line break inside a string fails, while
            // "\n" written as an escape is accepted.
            if (c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                const char* start = m_at;
                if (!SkipUtf8Sequence()) {
                    return false;
                }
                text.append(start, static_cast<std::size_t>(m_at - start));
                continue;
            }
            // An escape.
            ++m_at;
            if (m_at == m_end) {
                return false;
            }
            switch (*m_at++) {
                case '"':
                    text.push_back('"');
                    break;
                case '\\':
                    text.push_back('\\');
                    break;
                case '/':
                    text.push_back('/');
                    break;
                case 'b':
                    text.push_back('\b');
                    break;
                case 'f':
                    text.push_back('\f');
                    break;
                case 'n':
                    text.push_back('\n');
                    break;
                case 'r':
                    text.push_back('\r');
                    break;
                case 't':
                    text.push_back('\t');
                    break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!ReadHex4(code)) {
                        return false;
                    }
                    // A low surrogate is valid only as the second half of a pair, so one that
                    // comes first is refused.
                    if (code >= 0xDC00 && code <= 0xDFFF) {
                        return false;
                    }
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                            return false;
                        }
                        m_at += 2;
                        if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) {
                            return false;
                        }
                        // Each half supplies ten bits above 0x10000. For D83D DE00 that is 0x10000
                        // + (0x3D << 10) + 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(text, code);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Exact powers of ten as doubles (10^22 is the largest one a double holds exactly).
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // Checks the JSON grammar with a local pointer and moves m_at only on success. Integers that
    // fit stay integers, short decimals are computed directly, and the rest goes through
    // from_chars.
    bool ReadNumber(Json& out) {
        const char* start = m_at;
        const char* at = m_at;
        const bool negative = at != m_end && *at == '-';
        if (negative) {
            ++at;
        }
        if (at == m_end || !IsDigit(*at)) {
            return false;
        }
        // The digits as one integer while it stays exact (at most 19 digits), and the power of ten
        // that scales it, for the short decimals most documents hold.
        std::uint64_t digits = 0;
        int digitCount = 0;
        int scale = 0;
        const auto take = [&digits, &digitCount](char c) {
            if (digitCount < 19) {
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            }
            // Leading zeros are not counted, since they add nothing to digits: 0.05 ends with
            // digits 5, digitCount 1 and scale -2. Past 19 digits only the count goes on, which
            // later rules out the direct computation.
            digitCount += digits != 0 || digitCount != 0 ? 1 : 0;
        };
        // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
        // fails on the 1.
        if (*at == '0') {
            ++at;
        } else {
            while (at != m_end && IsDigit(*at)) {
                take(*at);
                ++at;
            }
        }
        bool integral = true;
        if (at != m_end && *at == '.') {
            integral = false;
            ++at;
            if (at == m_end || !IsDigit(*at)) {
                return false;
            }
            while (at != m_end && IsDigit(*at)) {
                take(*at);
                --scale;
                ++at;
            }
        }
        bool smallExponent = true;
        if (at != m_end && (*at == 'e' || *at == 'E')) {
            integral = false;
            ++at;
            bool negativeExponent = false;
            if (at != m_end && (*at == '+' || *at == '-')) {
                negativeExponent = *at == '-';
                ++at;
            }
            if (at == m_end || !IsDigit(*at)) {
                return false;
            }
            int exponent = 0;
            while (at != m_end && IsDigit(*at)) {
                // Stops the exponent from overflowing an int: it can reach 99999 at most. Further
                // digits are checked but dropped, and the cleared flag keeps the incomplete value
                // out of the direct computation.
                if (exponent < 10000) {
                    exponent = exponent * 10 + (*at - '0');
                } else {
                    smallExponent = false;
                }
                ++at;
            }
            scale += negativeExponent ? -exponent : exponent;
        }
        if (integral) {
            // The sign decides the node type: -42 is stored as signed and 42 as unsigned, which
            // gives non-negative numbers the full 64-bit range.
            if (negative) {
                std::int64_t value = 0;
                const auto result = std::from_chars(start, at, value);
                if (result.ec == std::errc() && result.ptr == at) {
                    out = static_cast<Json::number_integer_t>(value);
                    m_at = at;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto result = std::from_chars(start, at, value);
                if (result.ec == std::errc() && result.ptr == at) {
                    out = static_cast<Json::number_unsigned_t>(value);
                    m_at = at;
                    return true;
                }
            }
            // Out of the integer range: the library reads it as a floating-point number.
        }
        // An integer below 2^53 and a power of ten up to 10^22 are both exact doubles, so one
        // multiplication or division rounds correctly: the same double any exact reader gives.
        constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
        if (!integral && smallExponent && digitCount <= 19 && digits <= kExactLimit &&
            scale >= -22 && scale <= 22) {
            double value = static_cast<double>(digits);
            // 12.5e3 arrives as digits 125 and scale 2, giving 125 * 100 = 12500. A negative scale
            // divides, because 10 is exact as a double and 0.1 is not: 0.5 is 5 / 10.
            value = scale < 0 ? value / kPowersOfTen[-scale] : value * kPowersOfTen[scale];
            out = static_cast<Json::number_float_t>(negative ? -value : value);
            m_at = at;
            return true;
        }
        // Takes over for integers beyond 64 bits and for decimals with too many digits or too
        // large a scale. It converts from start, so the sign is included.
        double value = 0.0;
        const auto result = std::from_chars(start, at, value);
        // Out of range (overflow or underflow) is left to the library.
        if (result.ec != std::errc() || result.ptr != at || !std::isfinite(value)) {
            return false;
        }
        out = static_cast<Json::number_float_t>(value);
        m_at = at;
        return true;
    }

    // The next unread byte. It must be compared with m_end before each read, because the text need
    // not end in a terminator.
    const char* m_at;
    const char* m_end;
    // One member buffer per object depth, reused across the objects at that depth; a deque, so
    // that adding deeper buffers leaves the references to the shallower ones valid.
    std::deque<std::vector<std::pair<std::string, Json>>> m_members;
};

}  // namespace

Json ParseJson(std::string_view text) {
    Json document;
    if (FastReader(text).ReadDocument(document)) {
        return document;
    }
    // Exceptions are turned off by the last argument, so malformed text comes back as a discarded
    // value, which callers can detect with is_discarded().
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace engine
