#include "foundation/requests/MyMD5.h"

#include "platform/services/Crypto.h"

namespace {

// The digest covers every byte of the text, zero bytes included.
std::string hexDigest(const std::string& text, bool upperCase)
{
    return platform::crypto::md5Hex(text.data(), text.size(), upperCase);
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
