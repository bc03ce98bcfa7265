#include "core/save/StoredValueCipher.h"

#include <array>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "core/save/GameSecrets.h"
#include "engine/Log.h"

namespace game {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeyBytes = StoredValueCipher::KeySize / 8;

using Key = std::array<unsigned char, kKeyBytes>;

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::optional<Key> DeriveKey(std::string_view password, const CipherConstants& constants) {
    Key key{};
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               Bytes(constants.salt), static_cast<int>(constants.salt.size()),
                               constants.iterations, static_cast<int>(key.size()),
                               key.data()) != 1) {
        return std::nullopt;
    }
    return key;
}

// AES-128-CBC over whole blocks, without the cipher's own padding.
std::optional<std::vector<unsigned char>> RunCipher(std::span<const unsigned char> input,
                                                    std::string_view password,
                                                    const CipherConstants& constants,
                                                    bool encrypt) {
    if (input.size() % kBlock != 0 || constants.initVector.size() != kBlock) {
        return std::nullopt;
    }
    const std::optional<Key> key = DeriveKey(password, constants);
    if (!key) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    std::vector<unsigned char> output(input.size() + kBlock);
    int written = 0;
    int finalWritten = 0;
    const bool ok = context &&
                    EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key->data(),
                                      Bytes(constants.initVector), encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
                    EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                                     static_cast<int>(input.size())) == 1 &&
                    EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) == 1;
    if (!ok) {
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

CipherConstants CipherConstants::FromSecrets() {
    const GameSecrets& secrets = GameSecrets::Current();
    return {secrets.cipherSalt, secrets.cipherInitVector, secrets.cipherIterations};
}

std::string StoredValueCipher::ToBase64(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> StoredValueCipher::FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        if (!IsBase64Char(text[i])) {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::string();
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), Bytes(text),
                                       static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) < padding) {
        return std::nullopt;
    }
    // The decoder counts the padding characters' zero bytes too.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

std::optional<std::string> StoredValueCipher::Encrypt(std::span<const std::uint8_t> bytes,
                                                      std::string_view password,
                                                      const CipherConstants& constants) {
    if (bytes.empty()) {
        return std::string();
    }
    // Zero bytes fill the last block; whole blocks get no padding.
    std::vector<unsigned char> padded(bytes.begin(), bytes.end());
    padded.resize((padded.size() + kBlock - 1) / kBlock * kBlock, 0);
    const auto cipher = RunCipher(padded, password, constants, true);
    if (!cipher) {
        engine::Log::Error("StoredValueCipher: enciphering failed");
        return std::nullopt;
    }
    return ToBase64(*cipher);
}

std::optional<std::string> StoredValueCipher::EncryptString(std::string_view text,
                                                            std::string_view password,
                                                            const CipherConstants& constants) {
    return Encrypt(std::span(Bytes(text), text.size()), password, constants);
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
    const auto plain =
        RunCipher(std::span(Bytes(*bytes), bytes->size()), password, constants, false);
    if (!plain) {
        return std::nullopt;
    }
    std::string text(plain->begin(), plain->end());
    const std::size_t end = text.find_last_not_of('\0');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

const std::string& DataArchivePassword::Pass() {
    return GameSecrets::Current().archivePassword;
}

bool DataArchivePassword::ExtractEntry(zip_t* archive, zip_uint64_t index, std::ostream& out) {
    if (archive == nullptr) {
        engine::Log::Error("Can't extract an entry of a closed archive");
        return false;
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index_encrypted(archive, index, 0, Pass().c_str()), zip_fclose);
    if (!entry) {
        engine::Log::Error(std::string("Can't open archive entry: ") + zip_strerror(archive));
        return false;
    }
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0) {
            engine::Log::Error(std::string("Can't read archive entry: ") +
                               zip_file_strerror(entry.get()));
            return false;
        }
        if (got == 0) {
            return static_cast<bool>(out);
        }
        out.write(buffer.data(), static_cast<std::streamsize>(got));
    }
}

}  // namespace game
