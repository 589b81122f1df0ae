/*
 * Builds colours from 0..255 integers, 0..1 values or a grey level, parses six-digit hex text and
 * formats colours back to hex. fromHex trims and uppercases the text, strips a prefix, then reads
 * three digit pairs through readPair and hexDigit.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace platform {

Color Color::rgb(int r, int g, int b, double a)
{
    // Dividing by 255.0 maps 255 to exactly 1, e.g. 122 gives about 0.478; alpha passes through
    // unchanged.
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

Color Color::rgbf(double r, double g, double b, double a)
{
    return {r, g, b, a};
}

Color Color::white(double level, double alpha)
{
    return {level, level, level, alpha};
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // A -1 makes readPair stop at this character.
    return -1;
}

// Reads a two-character pair as an unsigned hexadecimal number, stopping at
// the first character that is not a digit (a pair that starts with one reads as 0).
unsigned readPair(const std::string& s, size_t at)
{
    // The caller must leave two characters from `at`; fromHex only calls this on a six-character
    // string.
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        int d = hexDigit(s[i]);
        if (d < 0) {
            break;
        }
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

}  // namespace

Color Color::fromHex(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    std::string s = text.substr(begin, end - begin);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A prefixed string shorter than six, like "#FFF", fails here; "#12345" passes but fails the
    // exact-six check below.
    if (s.size() < 6) {
        return clear();
    }
    // Uppercasing above lets this also match "0x".
    if (s.rfind("0X", 0) == 0) {
        s.erase(0, 2);
    }
    if (s.rfind("#", 0) == 0) {
        s.erase(0, 1);
    }
    if (s.size() != 6) {
        return clear();
    }
    auto component = [&](size_t at) {
        // "FF" gives 255 / 255.0f, exactly 1.
        return static_cast<double>(static_cast<float>(readPair(s, at)) / 255.0f);
    };
    return {component(0), component(2), component(4), 1};
}

std::string Color::hexString() const
{
    // Out-of-range components are clamped first; 0.5 becomes 127.5, rounded to 128.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buffer[16];
    if (a >= 1) {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(r), byte(g), byte(b));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
    }
    return buffer;
}

}  // namespace platform
