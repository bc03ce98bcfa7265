#pragma once

#include <string_view>

namespace game {

class SignatureVerifier {
public:
    // True when signature (Base64) is a valid RSASSA-PKCS1-v1_5 SHA-1 signature of the UTF-8
    // bytes of text under the RSA public key given in XML form
    // (<RSAKeyValue><Modulus>...</Modulus><Exponent>...</Exponent></RSAKeyValue>, Base64 values).
    // Any error is logged as an information line and gives false.
    static bool Verify(std::string_view text, std::string_view signature,
                       std::string_view publicKeyXml);
};

}  // namespace game
