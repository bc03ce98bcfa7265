/*
 * Enciphers text to Base64 AES-128-CBC and back, and extracts password-protected archive entries
 * to a stream. Encrypt and DecryptString share RunCipher, so both derive the key and check the
 * constants in the same way. The text's length is not stored: the last block is filled with zero
 * bytes and deciphering strips them, so a text has to end in a nonzero byte to come back
 * unchanged.
 */
#include "core/save/StoredValueCipher.h"

#include <vector>

#include "core/save/GameSecrets.h"
#include "engine/Archive.h"
#include "engine/Crypto.h"
#include "engine/Log.h"

namespace game {

namespace {

namespace crypto = engine::crypto;

constexpr std::size_t kBlock = crypto::kAesBlockSize;
// KeySize counts bits, hence the division; the assert ties the derived key's length to what the
// AES-128 calls take.
constexpr std::size_t kKeyBytes = StoredValueCipher::KeySize / 8;
static_assert(kKeyBytes == crypto::kAes128KeySize);

// AES-128-CBC, the last block zero-filled when enciphering, under the key derived from
// the password. The key depends only on the password and the constants, so it is derived once
// per process and kept (the records' bytes are the same either way).
std::optional<crypto::Bytes> RunCipher(std::span<const std::uint8_t> input,
                                       std::string_view password, const CipherConstants& constants,
                                       bool encrypt) {
    // Only deciphering needs whole blocks, as enciphering fills the last one. CBC mixes the
    // initial vector into the first block, so it must be exactly one block long. Both are checked
    // before the key is derived.
    if ((!encrypt && input.size() % kBlock != 0) || constants.initVector.size() != kBlock) {
        return std::nullopt;
    }
    const std::optional<crypto::Bytes> key =
        crypto::KeptPbkdf2HmacSha1(crypto::AsBytes(password), crypto::AsBytes(constants.salt),
                                   constants.iterations, kKeyBytes);
    if (!key) {
        return std::nullopt;
    }
    const auto initVector = crypto::AsBytes(constants.initVector);
    // Deciphering leaves the zero filler in its result; DecryptString removes it.
    return encrypt ? crypto::Aes128CbcEncrypt(input, *key, initVector, crypto::Padding::Zeros)
                   : crypto::Aes128CbcDecrypt(input, *key, initVector, crypto::Padding::None);
}

}  // namespace

CipherConstants CipherConstants::FromSecrets() {
    const GameSecrets& secrets = GameSecrets::Current();
    return {secrets.cipherSalt, secrets.cipherInitVector, secrets.cipherIterations};
}

std::string StoredValueCipher::ToBase64(std::span<const std::uint8_t> bytes) {
    return crypto::Base64Encode(bytes);
}

std::optional<std::string> StoredValueCipher::FromBase64(std::string_view text) {
    const std::optional<crypto::Bytes> bytes = crypto::Base64Decode(text);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> StoredValueCipher::Encrypt(std::span<const std::uint8_t> bytes,
                                                      std::string_view password,
                                                      const CipherConstants& constants) {
    // Empty input stays empty and never reaches the cipher; DecryptString mirrors this.
    if (bytes.empty()) {
        return std::string();
    }
    // Zero bytes fill the last block; whole blocks get no padding.
    const auto cipher = RunCipher(bytes, password, constants, true);
    if (!cipher) {
        engine::Log::Error("StoredValueCipher: enciphering failed");
        return std::nullopt;
    }
    // For example, 20 bytes are filled up to 32, which become 44 Base64 characters.
    return ToBase64(*cipher);
}

std::optional<std::string> StoredValueCipher::EncryptString(std::string_view text,
                                                            std::string_view password,
                                                            const CipherConstants& constants) {
    return Encrypt(crypto::AsBytes(text), password, constants);
}

std::optional<std::string> StoredValueCipher::DecryptString(std::string_view cipherText,
                                                            std::string_view password,
                                                            const CipherConstants& constants) {
    const std::optional<std::string> bytes = FromBase64(cipherText);
    if (!bytes || bytes->size() % kBlock != 0) {
        return std::nullopt;
    }
    if (bytes->empty()) {
        return std::string();
    }
    // A different password of the same record still yields bytes here, so a returned text does not
    // prove that the password was right.
    const auto plain = RunCipher(crypto::AsBytes(*bytes), password, constants, false);
    if (!plain) {
        return std::nullopt;
    }
    std::string text(plain->begin(), plain->end());
    // "abc" comes back as 3 letters and 13 zeros: end is 2 and the text is cut to 3. If all bytes
    // are zero, nothing is found and the text becomes empty.
    const std::size_t end = text.find_last_not_of('\0');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

const std::string& DataArchivePassword::Pass() {
    return GameSecrets::Current().archivePassword;
}

bool DataArchivePassword::ExtractEntry(engine::Archive& archive, std::size_t index,
                                       std::ostream& out) {
    // The whole entry is extracted into memory first, so a failed extraction writes nothing to
    // out.
    const std::optional<std::string> bytes = archive.Extract(index, Pass());
    if (!bytes) {
        engine::Log::Error("Can't read archive entry: " + archive.LastError());
        return false;
    }
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // Also false when the stream had already failed before the call; a stream failure is not
    // logged here.
    return static_cast<bool>(out);
}

}  // namespace game
