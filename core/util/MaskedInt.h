#pragma once

#include <string>

namespace game {

// The masking key of the run. Start-up draws it once, before any MaskedInt is made, and stores
// it here; until then it is a fixed default. (The utilities start-up component takes this over
// as its RandomInt.)
class MaskedIntKey {
public:
    static constexpr int kDefault = 53;

    static int Get();
    static void Set(int key);
};

// An integer kept in memory only as the decimal text of (value + key). The key changes every
// run, so the masked text is never saved: save the plain Value.
class MaskedInt {
public:
    MaskedInt() = default;
    explicit MaskedInt(int value) { SetValue(value); }

    // A never-set instance reads 0 (and from then on holds the masked form of 0).
    int Value() const;
    // Masks in 32-bit arithmetic: values near the limits wrap.
    void SetValue(int value);

    const std::string& MaskedText() const { return m_text; }

private:
    mutable std::string m_text;
};

}  // namespace game
