/*
 * Checks an RSA signature over a text by decoding the key's XML elements and the signature from
 * Base64 and handing the bytes to the engine's crypto. The helpers return nothing on malformed
 * input, and Verify turns the first such case into a log line and false. The key is parsed before
 * the signature, so a bad key is what gets reported when both are bad. No state is kept between
 * calls.
 */
#include "core/save/SignatureVerifier.h"

#include <cctype>
#include <optional>
#include <string>

#include "engine/Crypto.h"
#include "engine/Log.h"

namespace game {

namespace {

namespace crypto = engine::crypto;

// Strict Base64 (whitespace around the text is allowed); nothing when the text is not Base64 or
// is empty.
std::optional<crypto::Bytes> DecodeBase64(std::string_view text) {
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // bytes above 0x7F.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return crypto::Base64Decode(text);
}

// The text between <name> and </name>; nothing when either tag is missing.
std::optional<std::string_view> ElementText(std::string_view xml, std::string_view name) {
    // Tags must match exactly, so an opening tag with attributes is not found. For
    // "<Modulus>AQAB</Modulus>", begin is 9 and end is 13, giving "AQAB". The result is a view
    // into xml and must not outlive it.
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const std::size_t start = xml.find(open);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = start + open.size();
    const std::size_t end = xml.find(close, begin);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return xml.substr(begin, end - begin);
}

std::optional<crypto::Bytes> DecodeElement(std::string_view xml, std::string_view name) {
    const auto text = ElementText(xml, name);
    return text ? DecodeBase64(*text) : std::nullopt;
}

std::optional<crypto::RsaPublicKey> PublicKeyFromXml(std::string_view xml) {
    auto modulus = DecodeElement(xml, "Modulus");
    auto exponent = DecodeElement(xml, "Exponent");
    if (!modulus || !exponent) {
        return std::nullopt;
    }
    return crypto::RsaPublicKey{std::move(*modulus), std::move(*exponent)};
}

}  // namespace

bool SignatureVerifier::Verify(std::string_view text, std::string_view signature,
                               std::string_view publicKeyXml) {
    constexpr const char* kInvalidKey =
        "Signature check failed: the public key is not a valid RSA key";
    const auto key = PublicKeyFromXml(publicKeyXml);
    if (!key) {
        engine::Log::Info(kInvalidKey);
        return false;
    }
    const auto signatureBytes = DecodeBase64(signature);
    if (!signatureBytes) {
        engine::Log::Info("Signature check failed: the signature is not valid Base64");
        return false;
    }
    // A mismatch is an ordinary answer and returns false without a log line; the other failures
    // are logged.
    switch (crypto::VerifyRsaSha1(crypto::AsBytes(text), *signatureBytes, *key)) {
        case crypto::SignatureCheck::Valid:
            return true;
        case crypto::SignatureCheck::Mismatch:
            return false;
        case crypto::SignatureCheck::InvalidKey:
            engine::Log::Info(kInvalidKey);
            return false;
        case crypto::SignatureCheck::Failure:
            break;
    }
    engine::Log::Info("Signature check failed: the verifier could not be set up");
    return false;
}

}  // namespace game
