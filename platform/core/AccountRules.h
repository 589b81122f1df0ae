#pragma once

#include <cstddef>
#include <string>

// The service's rules for what makes an account: the phone number it is
// made with (and found by), and its password. The client checks them before
// it sends a registration, a code request, a reset, a login or a password
// change; the service holds them whatever client calls it.
namespace account_rules {

// A password is 6 to 20 characters long (UTF-16 units, as the inputs count).
inline constexpr size_t kPasswordMinLength = 6;
inline constexpr size_t kPasswordMaxLength = 20;

// A mainland mobile number in use: 11 digits, a 1, then 3 to 9, then nine
// digits. Nothing else (no blanks, no country code, no separators).
bool isMobileNumber(const std::string& text);

// Whether the password's length is within the rule. Passwords set before the
// rule may be shorter: a login takes them all the same.
bool isPasswordLength(const std::string& password);

}  // namespace account_rules
