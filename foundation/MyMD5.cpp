#include "foundation/MyMD5.h"

#include <cstring>

#include "platform/services/Crypto.h"

namespace {

// The digest covers the bytes up to the first zero byte, as a C text would.
std::string hexDigest(const std::string& text, bool upperCase)
{
    return platform::crypto::md5Hex(text.data(), strnlen(text.data(), text.size()), upperCase);
}

}  // namespace

std::string MyMD5::md5(const std::string& text)
{
    return hexDigest(text, true);
}

std::string MyMD5::lowermd5(const std::string& text)
{
    return hexDigest(text, false);
}
