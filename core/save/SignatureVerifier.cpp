#include "core/save/SignatureVerifier.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace game {

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// Strict Base64 (whitespace around the text is allowed); nothing when the text is not Base64.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int written =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (written < 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    for (std::size_t i = text.size(); i-- > 0 && text[i] == '=';) {
        ++padding;
    }
    if (padding > 2) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

// The text between <name> and </name>; nothing when either tag is missing.
std::optional<std::string_view> ElementText(std::string_view xml, std::string_view name) {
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

std::optional<std::vector<std::uint8_t>> DecodeElement(std::string_view xml,
                                                       std::string_view name) {
    const auto text = ElementText(xml, name);
    return text ? DecodeBase64(*text) : std::nullopt;
}

KeyPtr PublicKeyFromXml(std::string_view xml) {
    const auto modulus = DecodeElement(xml, "Modulus");
    const auto exponent = DecodeElement(xml, "Exponent");
    if (!modulus || !exponent) {
        return nullptr;
    }
    BignumPtr n(BN_bin2bn(modulus->data(), static_cast<int>(modulus->size()), nullptr));
    BignumPtr e(BN_bin2bn(exponent->data(), static_cast<int>(exponent->size()), nullptr));
    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!n || !e || !build ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        return nullptr;
    }
    ParamPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return nullptr;
    }
    return KeyPtr(key);
}

}  // namespace

bool SignatureVerifier::Verify(std::string_view text, std::string_view signature,
                               std::string_view publicKeyXml) {
    KeyPtr key = PublicKeyFromXml(publicKeyXml);
    if (!key) {
        ERR_clear_error();
        engine::Log::Info("Signature check failed: the public key is not a valid RSA key");
        return false;
    }
    const auto signatureBytes = DecodeBase64(signature);
    if (!signatureBytes) {
        engine::Log::Info("Signature check failed: the signature is not valid Base64");
        return false;
    }
    DigestContextPtr digest(EVP_MD_CTX_new());
    if (!digest ||
        EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1) {
        engine::Log::Info("Signature check failed: the verifier could not be set up");
        return false;
    }
    const bool valid =
        EVP_DigestVerify(digest.get(), signatureBytes->data(), signatureBytes->size(),
                         reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    ERR_clear_error();  // A mismatch leaves entries in the thread's error queue.
    return valid;
}

}  // namespace game
