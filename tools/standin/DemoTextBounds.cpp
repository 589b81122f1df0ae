#include "tools/standin/DemoTextBounds.h"

#include <cstdint>

#include "platform/core/PlainText.h"
#include "platform/graphics/ComposedCharacters.h"

namespace standin {
namespace {

// The most UTF-8 bytes one whole character takes as the app counts it (32
// UTF-16 units of at most three bytes each, or two units of four): a longer
// text is over any bound without being walked.
constexpr size_t kLongestCharacterBytes = 32 * 3;

// The length of the face code at `at` ("[" with two or three printable
// characters other than brackets, then "]"), 0 when there is none.
size_t faceCodeAt(const std::string& text, size_t at)
{
    if (text[at] != '[') {
        return 0;
    }
    for (size_t length = 1; length <= 3 && at + length < text.size(); ++length) {
        const char c = text[at + length];
        if (c == ']') {
            return length >= 3 ? length + 1 : 0;
        }
        if (c < '!' || c > '~' || c == '[') {
            return 0;
        }
    }
    return at + 4 < text.size() && text[at + 4] == ']' ? 5 : 0;
}

}  // namespace

size_t demoCharacterCount(const std::string& text)
{
    // Each face code stands as one character of its own between the runs of text around it.
    size_t count = 0;
    std::string run;
    for (size_t at = 0; at < text.size();) {
        if (const size_t code = faceCodeAt(text, at)) {
            count += platform::composedCharacterCount(run) + 1;
            run.clear();
            at += code;
        } else {
            run += text[at++];
        }
    }
    return count + platform::composedCharacterCount(run);
}

bool demoTextValid(const std::string& text)
{
    return platform::isPlainText(text);
}

const char* demoTextRefusal(const std::string& text, const DemoTextBound& bound)
{
    if (text.size() > bound.limit * kLongestCharacterBytes) {
        return bound.refusal;
    }
    if (!demoTextValid(text)) {
        return kDemoTextInvalid;
    }
    if (text.size() > bound.limit && demoCharacterCount(text) > bound.limit) {
        return bound.refusal;
    }
    return nullptr;
}

bool demoTextFits(const std::string& text, const DemoTextBound& bound)
{
    return demoTextRefusal(text, bound) == nullptr;
}

}  // namespace standin
