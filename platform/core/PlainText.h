#pragma once

#include <string_view>

namespace platform {

// Whether a text a person sent may be kept and shown to others as it is:
// valid UTF-8 (no stray or cut sequence, no overlong form, no surrogate,
// nothing past U+10FFFF) with no control character but a tab and the line
// breaks ("\n", "\r"). NUL, the other C0 controls, DEL and the C1 controls
// (U+0080 to U+009F, U+0085 among them) are refused. Every service that
// keeps what members write holds its texts to this one rule.
bool isPlainText(std::string_view text);

}  // namespace platform
