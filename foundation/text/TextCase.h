#pragma once

// Case folding of plain ASCII text, for comparing names and keys without regard to case.

#include <algorithm>
#include <cctype>
#include <string>

// The text with every ASCII capital letter made small; other bytes unchanged.
inline std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
