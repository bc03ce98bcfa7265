/*
 * Stores an integer as the decimal text of value plus a process-wide key and subtracts that key on
 * reading, so the key must stay the same between a write and its later reads.
 */
#include "core/util/MaskedInt.h"

#include <charconv>
#include <cstdint>

namespace game {

namespace {

int g_key = MaskedIntKey::kDefault;

// a + b and a - b with 32-bit wrap-around instead of overflow.
int WrappingAdd(int a, int b) {
    // Unsigned sums wrap by definition, while signed overflow would be undefined behaviour.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
int WrappingSubtract(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

int MaskedIntKey::Get() {
    return g_key;
}

void MaskedIntKey::Set(int key) {
    g_key = key;
}

int MaskedInt::Value() const {
    const int key = MaskedIntKey::Get();
    if (m_text.empty()) {
        m_text = std::to_string(key);
        return 0;
    }
    int masked = 0;
    std::from_chars(m_text.data(), m_text.data() + m_text.size(), masked);
    return WrappingSubtract(masked, key);
}

void MaskedInt::SetValue(int value) {
    m_text = std::to_string(WrappingAdd(value, MaskedIntKey::Get()));
}

}  // namespace game
