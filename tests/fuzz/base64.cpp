// The lenient Base64 decoder takes any text; what it decodes encodes back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/services/Crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = platform::crypto::base64Decode(text);
    const std::string again = platform::crypto::base64Encode(bytes, size % 80);
    std::string oneLine = again;
    oneLine.erase(std::remove(oneLine.begin(), oneLine.end(), '\n'), oneLine.end());
    if (platform::crypto::base64Decode(oneLine) != bytes) {
        std::abort();  // a round trip of the decoded bytes must be exact
    }
    return 0;
}
