#pragma once

#include <string>

namespace platform::crypto {

// Standard alphabet with "=" padding; with lineLength > 0 a line feed follows a
// group whenever the characters since the last line feed reach that length.
std::string base64Encode(const std::string& bytes, unsigned lineLength = 0);
// Lenient decoding: non-ASCII text gives nothing; characters outside the
// alphabet are skipped; the first "=" ends the data.
std::string base64Decode(const std::string& text);

}  // namespace platform::crypto
