#include "platform/core/AccountRules.h"

namespace account_rules {

bool isMobileNumber(const std::string& text)
{
    if (text.size() != 11 || text[0] != '1' || text[1] < '3' || text[1] > '9') {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isPasswordLength(const std::string& password)
{
    // UTF-16 units: one per character, two for a character beyond the basic
    // plane (a 4-byte UTF-8 sequence). Continuation bytes count nothing.
    size_t units = 0;
    for (unsigned char byte : password) {
        if ((byte & 0xC0) != 0x80) {
            units += (byte & 0xF8) == 0xF0 ? 2 : 1;
        }
    }
    return units >= kPasswordMinLength && units <= kPasswordMaxLength;
}

}  // namespace account_rules
