#pragma once

#include <string>
#include <vector>

namespace platform {

// The description a member reads for an error of the chat: the interface's
// words (strings/Localizable.json, under "ImError.…") for the error's
// development text, or that text itself when the chat has no words for it.
// Safe from any thread.
std::string imErrorDescription(const char* developmentText);
// Every development text the chat has the member's words for.
std::vector<std::string> imErrorDevelopmentTexts();

}  // namespace platform
