/*
 * Stateless helpers: text measuring through the platform measurer, a check for Chinese-only text,
 * hex colour parsing, closure timers, picture variants, file and folder sizes, cache clearing and
 * a two-pass Base64 decoder. The functions share no state. decodeString calls decode twice, first
 * to learn the needed size and then to write into a buffer of that size. folderSizeAtPath sums
 * fileSizeAtPath over every entry below a folder.
 */
#include "foundation/text/TvUtilities.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include "platform/graphics/TextMeasure.h"

double TvCaculateWidthOrHeight::getWidth(const std::string& text, const platform::Font& labelFont, float height)
{
    // The height bounds the text and the width is left unlimited, so the result is the width of
    // the laid-out text; getHeight does the reverse.
    return platform::measureText(text, labelFont, {platform::kUnlimitedTextExtent, height}).width;
}

double TvCaculateWidthOrHeight::getHeight(const std::string& text, const platform::Font& labelFont, float width)
{
    return platform::measureText(text, labelFont, {width, platform::kUnlimitedTextExtent}).height;
}

bool NSStringValid::isChinese(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    // Every character is three UTF-8 bytes E4 B8 80 .. E9 BE A5 (U+4E00..U+9FA5).
    size_t i = 0;
    while (i < text.size()) {
        auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        // A byte that does not start a three-byte sequence, or a sequence cut short at the end,
        // fails the whole text, so any ASCII character fails too.
        if (i + 3 > text.size() || (b(i) & 0xF0) != 0xE0 || (b(i + 1) & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80) {
            return false;
        }
        // The low four bits of the lead byte and six bits of each continuation byte make up the
        // code point.
        uint32_t c = ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        if (c < 0x4E00 || c > 0x9FA5) {
            return false;
        }
        i += 3;
    }
    return true;
}

namespace {

int hexDigit(char c)
{
    // Only upper-case digits are accepted; colorwithHexString upper-cases its text before reading.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// An unsigned hexadecimal number read from the start of a pair; reading stops
// at the first non-hexadecimal character (none read: 0).
int readPair(const std::string& pair)
{
    int value = 0;
    for (char c : pair) {
        int d = hexDigit(c);
        if (d < 0) {
            break;
        }
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

platform::Color UIColorHexString::colorwithHexString(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    std::string s = text.substr(begin, end - begin);
    // Upper-casing lets hexDigit accept lower-case digits and makes a "0x" prefix match as "0X".
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    platform::Color clear{0, 0, 0, 0};
    // This length test runs before the prefixes are removed; the exact test after them rejects,
    // for example, "0x12AB", which has only four digits once "0X" is gone.
    if (s.size() < 6) {
        return clear;
    }
    if (s.rfind("0X", 0) == 0) {
        s = s.substr(2);
    }
    if (s.rfind("#", 0) == 0) {
        s = s.substr(1);
    }
    if (s.size() != 6) {
        return clear;
    }
    // Each two-digit pair is scaled to 0..1: "#FF8000" gives 255/255 = 1.0, 128/255 ≈ 0.502 and
    // 0.0, with full opacity. A pair holding a non-hex character reads only the digits before it,
    // so "G0" reads as 0.
    auto channel = [&](size_t at) { return static_cast<float>(readPair(s.substr(at, 2))) / 255.0f; };
    return platform::Color{channel(0), channel(2), channel(4), 1.0};
}

platform::TimerPtr QvBlockTimer::qv_scheduledTimerWithTimeInterval(double interval, std::function<void()> block,
                                                                   bool repeats)
{
    // The check inside the closure lets an empty block be scheduled; the timer then fires and does
    // nothing.
    return platform::Timer::scheduled(interval, repeats, [block = std::move(block)](platform::Timer&) {
        if (block) {
            block();
        }
    });
}

platform::ImagePtr UIImageHelpers::imageOriginallyWithName(const std::string& name)
{
    platform::ImagePtr image = platform::Image::named(name);
    return image ? image->withRenderingMode(platform::RenderingMode::AlwaysOriginal) : nullptr;
}

platform::ImagePtr UIImageHelpers::imageWithRoundedCornerRadius(const platform::ImagePtr& image, double radius)
{
    return image ? image->withRoundedCorners(radius) : nullptr;
}

bool TvRecordTools::isFileExistWithPath(const std::string& path)
{
    // Errors are reported through ec instead of being thrown, and any error counts as not
    // existing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

float TvRecordTools::fileSizeAtPath(const std::string& path)
{
    // The item's own size attribute (a folder counts its entry, not its contents).
    struct stat info {};
    // lstat does not follow symbolic links, so a link counts its own size; an item that cannot be
    // read counts as 0.
    if (lstat(path.c_str(), &info) != 0) {
        return 0;
    }
    // Converts bytes to MiB: 1048576 bytes give 1.0 and 524288 give 0.5.
    return static_cast<float>(static_cast<double>(info.st_size) * (1.0 / 1024) * (1.0 / 1024));
}

float TvRecordTools::folderSizeAtPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        return 0;
    }
    float total = 0;
    // The walk descends into subfolders and adds each entry's own size, folders included; an
    // iteration error ends it, and the sum so far is returned.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        total += fileSizeAtPath(it->path().string());
    }
    return total;
}

void TvRecordTools::clearCache(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        return;
    }
    // Entries are gathered first, so nothing is removed while the directory is still being
    // iterated.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(path, ec)) {
        entries.push_back(entry.path());
    }
    for (const auto& entry : entries) {
        // Errors are ignored: ec is overwritten by each removal, so a failure on one entry does
        // not stop the others.
        fs::remove_all(entry, ec);
    }
}

namespace {

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

int Base64::decode(unsigned char* out, size_t outSize, size_t& written, const unsigned char* in, size_t inSize)
{
    // Validation: line breaks skipped, at most two "=", nothing after a "=".
    size_t symbols = 0;
    size_t padding = 0;
    // First pass: it counts symbols, each '=' as one, and rejects anything outside the alphabet; a
    // "\r" is accepted only directly before "\n".
    for (size_t i = 0; i < inSize; ++i) {
        if (in[i] == '\r' && i + 1 < inSize && in[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (in[i] == '\n') {
            continue;
        }
        if (in[i] == '=') {
            if (++padding > 2) {
                return kInvalidCharacter;
            }
        } else if (in[i] >= 128 || base64Value(in[i]) < 0 || padding > 0) {
            return kInvalidCharacter;
        }
        ++symbols;
    }
    if (symbols == 0) {
        written = 0;
        return 0;
    }
    // Six bits per symbol, rounded up to whole bytes and counting padding, so this can exceed what
    // is written: "TWE=" gives (4*6+7)/8 = 3, while only 2 bytes are written.
    size_t needed = (symbols * 6 + 7) / 8;
    if (!out || outSize < needed) {
        written = needed;
        return kBufferTooSmall;
    }
    // Decoding: groups of four; each "=" yields one byte less; a short last group yields nothing.
    size_t count = 0;
    uint32_t group = 0;
    int inGroup = 0;
    int equals = 0;
    unsigned char* p = out;
    // Second pass: the input has already passed validation here, and '=' contributes zero bits to
    // the group.
    for (size_t i = 0; i < inSize; ++i) {
        unsigned char c = in[i];
        if (c == '\r' || c == '\n') {
            continue;
        }
        int v = c == '=' ? 0 : base64Value(c);
        if (c == '=') {
            ++equals;
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++inGroup == 4) {
            // One '=' drops the last byte of the group and two drop the last two, so "TQ==" writes
            // only group >> 16.
            int bytes = 3 - equals;
            if (bytes > 0) {
                *p++ = static_cast<unsigned char>(group >> 16);
            }
            if (bytes > 1) {
                *p++ = static_cast<unsigned char>(group >> 8);
            }
            if (bytes > 2) {
                *p++ = static_cast<unsigned char>(group);
            }
            count += static_cast<size_t>(std::max(bytes, 0));
            group = 0;
            inGroup = 0;
            equals = 0;
        }
    }
    // Symbols left in an unfinished last group are dropped without error.
    written = count;
    return 0;
}

std::string Base64::decodeString(const std::string& text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t needed = 0;
    // A null buffer makes decode report the needed size. Any other code means empty input, which
    // returns 0, or an invalid character; both give an empty result.
    int rc = decode(nullptr, 0, needed, in, text.size());
    if (rc != kBufferTooSmall) {
        return {};
    }
    std::string out(needed, '\0');
    size_t written = 0;
    if (decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), written, in, text.size()) != 0) {
        return {};
    }
    // Trims the slack between the estimated size and the bytes actually written.
    out.resize(written);
    return out;
}
