#include "platform/core/AccountRules.h"

#include "platform/core/Utf16.h"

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
    // Counted as the text fields count it: in UTF-16 units.
    const size_t units = platform::utf16Length(password);
    return units >= kPasswordMinLength && units <= kPasswordMaxLength;
}

}  // namespace account_rules
