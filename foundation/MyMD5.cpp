#include "foundation/MyMD5.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

std::string hexDigest(const std::string& text, const char* digits)
{
    // The digest covers the bytes up to the first zero byte, as a C text would.
    size_t length = strnlen(text.data(), text.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(text.data(), length, digest, &digestLength, EVP_md5(), nullptr) != 1) {
        digestLength = 0;
    }
    std::string out;
    out.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 0x0f]);
    }
    return out;
}

}  // namespace

std::string MyMD5::md5(const std::string& text)
{
    return hexDigest(text, "0123456789ABCDEF");
}

std::string MyMD5::lowermd5(const std::string& text)
{
    return hexDigest(text, "0123456789abcdef");
}
