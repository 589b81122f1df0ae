#include "foundation/text/ConvertToCommonEmoticonsHelper.h"

#include <string_view>

#include "platform/core/Json.h"

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) {
        return;
    }
    size_t hit = text.find(from);
    if (hit == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        if (hit == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        hit = text.find(from, pos);
    }
    text.swap(out);
}

// Each face's code point as UTF-8, made once.
const std::vector<std::string>& faceTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (const auto& face : ConvertToCommonEmoticonsHelper::faceTable()) {
            made.push_back(Emoji::emojiWithCode(face.codePoint));
        }
        return made;
    }();
    return texts;
}

}  // namespace

const std::vector<ConvertToCommonEmoticonsHelper::Face>& ConvertToCommonEmoticonsHelper::faceTable()
{
    static const std::vector<Face> table = {
        {0x1F637, "[):]"},  {0x1F601, "[:D]"},  {0x1F602, "[;)]"},  {0x1F603, "[:-o]"}, {0x1F604, "[:p]"},
        {0x1F605, "[(H)]"}, {0x1F606, "[:@]"},  {0x1F607, "[:s]"},  {0x1F608, "[:$]"},  {0x1F609, "[:(]"},
        {0x1F610, "[:'(]"}, {0x1F644, "[:|]"},  {0x1F612, "[(a)]"}, {0x1F613, "[8o|]"}, {0x1F614, "[8-|]"},
        {0x1F60D, "[+o(]"}, {0x1F616, "[<o)]"}, {0x1F60A, "[|-)]"}, {0x1F618, "[*-)]"}, {0x1F60C, "[:-#]"},
        {0x1F61C, "[:-*]"}, {0x1F621, "[^o)]"}, {0x1F61D, "[8-)]"}, {0x1F62D, "[(|)]"}, {0x1F624, "[(u)]"},
        {0x1F60B, "[(S)]"}, {0x1F60E, "[(*)]"}, {0x1F62A, "[(#)]"}, {0x1F628, "[(R)]"}, {0x1F629, "[(})]"},
        {0x1F630, "[({)]"}, {0x1F631, "[(k)]"}, {0x1F632, "[(F)]"}, {0x1F633, "[(W)]"}, {0x1F634, "[(D)]"},
    };
    return table;
}

std::string ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(const std::string& text)
{
    // Faces are whole code points, so matching their UTF-8 bytes finds exactly
    // the places a UTF-16 comparison would; no code contains another, so one
    // pass in table order gives the final text.
    std::string out = text;
    const auto& faces = faceTable();
    const auto& texts = faceTexts();
    for (size_t i = 0; i < faces.size(); ++i) {
        replaceAll(out, texts[i], faces[i].code);
    }
    return out;
}

std::string ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(const std::string& text)
{
    // Every code is "[", then characters that are no bracket, then "]": codes
    // found in the text never overlap, and a face never makes a new code, so
    // one pass from the left, looking each bracketed stretch up, gives what
    // replacing code by code in table order gives.
    size_t open = text.find('[');
    if (open == std::string::npos) {
        return text;
    }
    const auto& faces = faceTable();
    const auto& texts = faceTexts();
    std::string out;
    size_t copied = 0;
    while (open != std::string::npos) {
        const size_t close = text.find_first_of("[]", open + 1);
        if (close == std::string::npos) {
            break;
        }
        if (text[close] == '[') {
            open = close;
            continue;
        }
        const std::string_view stretch(text.data() + open, close + 1 - open);
        for (size_t i = 0; i < faces.size(); ++i) {
            if (stretch == faces[i].code) {
                if (out.empty()) {
                    out.reserve(text.size() + 8);
                }
                out.append(text, copied, open - copied);
                out += texts[i];
                copied = close + 1;
                break;
            }
        }
        open = text.find('[', close + 1);
    }
    if (copied == 0) {
        return text;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

std::string ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(const platform::Json& value)
{
    if (!value.is_string()) {
        return "";
    }
    return convertToSystemEmoticons(value.get<std::string>());
}

std::vector<std::string> Emoji::allEmoji()
{
    std::vector<std::string> faces;
    for (const auto& face : ConvertToCommonEmoticonsHelper::faceTable()) {
        faces.push_back(emojiWithCode(face.codePoint));
    }
    return faces;
}

std::string Emoji::emojiWithCode(char32_t c)
{
    std::string s(4, '\0');
    s[0] = char(0xF0);
    s[1] = char(0x80 | ((c >> 12) & 0x3F));
    s[2] = char(0x80 | ((c >> 6) & 0x3F));
    s[3] = char(0x80 | (c & 0x3F));
    return s;
}
