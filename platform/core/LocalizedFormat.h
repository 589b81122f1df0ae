#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Fills the one argument of a format the way the platform's string formatting
// does: "%@" and "%s" take the text; "%d", "%ld", "%lld", "%i" and "%u" an
// integer; "%f" and its precision forms ("%.1f", "%.f") and "%g" a number; "%%"
// is a percent sign. A conversion of another kind than the argument prints the
// argument's plain decimal or text form. Only the first conversion is filled;
// later ones are left as they stand.
std::string formatWithText(const std::string& format, const std::string& argument);
std::string formatWithInteger(const std::string& format, int64_t argument);
std::string formatWithDouble(const std::string& format, double argument);

}  // namespace platform
