#include "shell/payment/DataSigner.h"

#include <cctype>

#include "platform/services/Crypto.h"

namespace {

std::string withoutLineBreaks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string pem(const char* begin, const char* end, const std::string& body, size_t lineLength, bool finalBreak)
{
    std::string text = std::string(begin) + "\n";
    std::string flat = withoutLineBreaks(body);
    for (size_t i = 0; i < flat.size(); ++i) {
        text += flat[i];
        if ((i + 1) % lineLength == 0 && i + 1 < flat.size()) {
            text += '\n';
        }
    }
    text += "\n";
    text += end;
    if (finalBreak) {
        text += "\n";
    }
    return text;
}

}  // namespace

std::string RSADataSigner::formatPrivateKey(const std::string& privateKey)
{
    return pem("-----BEGIN PRIVATE KEY-----", "-----END PRIVATE KEY-----", privateKey, 79, false);
}

std::string RSADataSigner::urlEncodedString(const std::string& string)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : string) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> RSADataSigner::signString(const std::string& string) const
{
    std::string message = string.substr(0, string.find('\0'));
    auto signature = platform::crypto::rsaSignSha1(formatPrivateKey(_privateKey), message);
    if (!signature) {
        return std::nullopt;
    }
    return urlEncodedString(platform::crypto::base64Encode(*signature));
}

std::string RSADataVerifier::formatPublicKey(const std::string& publicKey)
{
    return pem("-----BEGIN PUBLIC KEY-----", "-----END PUBLIC KEY-----", publicKey, 76, true);
}

bool RSADataVerifier::verifyString(const std::string& string, const std::string& sign) const
{
    std::string signature = platform::crypto::base64Decode(sign);
    if (signature.empty()) {
        return false;
    }
    return platform::crypto::rsaVerifySha1(formatPublicKey(_publicKey), string, signature);
}

namespace NSDataBase64Additions {

std::string dataWithBase64EncodedString(const std::string& string)
{
    return platform::crypto::base64Decode(string);
}

std::string base64Encoding(const std::string& data)
{
    return platform::crypto::base64Encode(data);
}

std::string base64EncodingWithLineLength(const std::string& data, unsigned lineLength)
{
    return platform::crypto::base64Encode(data, lineLength);
}

}  // namespace NSDataBase64Additions
