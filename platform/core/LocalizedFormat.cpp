/*
 * Fills the first argument-taking conversion of a printf-style format with one text, integer or
 * double argument. firstSpec scans the format once, copying the literal text before that
 * conversion into a prefix and collapsing "%%" there. substitute then joins the prefix, the
 * caller's rendering of the conversion, and the rest of the format with its "%%" pairs collapsed.
 * The conversion's flags, width and precision are kept, while its length modifiers are dropped and
 * chosen again for each argument type.
 */
#include "platform/core/LocalizedFormat.h"

#include <cinttypes>
#include <cstdio>

namespace platform {

namespace {

enum class Kind { None, Text, Integer, Real, Percent };

struct Spec {
    // start stays npos when no conversion is found, and substitute then returns the prefix alone.
    size_t start = std::string::npos;
    size_t end = 0;
    Kind kind = Kind::None;
    std::string printfSpec;  // flags, width and precision, without length modifiers
    char conversion = 0;
};

// Finds the first conversion that takes an argument, collapsing "%%" on the way.
Spec firstSpec(const std::string& format, std::string& prefix)
{
    Spec spec;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            prefix.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            prefix.push_back('%');
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::string flags;
        while (j < format.size() && std::string("-+ #0123456789.").find(format[j]) != std::string::npos) {
            flags.push_back(format[j]);
            ++j;
        }
        // Length modifiers are skipped rather than kept: "%ld" becomes conversion 'd' with empty
        // flags, and printInteger adds its own "ll".
        while (j < format.size() && std::string("lhqLzjt").find(format[j]) != std::string::npos) {
            ++j;
        }
        // A trailing "%" or "%.2" with no conversion letter is copied into the prefix as literal
        // text, and no conversion is reported.
        if (j >= format.size()) {
            prefix.append(format, i, std::string::npos);
            return spec;
        }
        char conv = format[j];
        spec.start = i;
        spec.end = j + 1;
        spec.printfSpec = flags;
        spec.conversion = conv;
        switch (conv) {
            case '@':
            case 's':
                spec.kind = Kind::Text;
                break;
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
                spec.kind = Kind::Integer;
                break;
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'e':
            case 'E':
                spec.kind = Kind::Real;
                break;
            // Any other letter, such as 'c' or 'p', counts as text, so the fill functions print
            // the argument's plain form for it.
            default:
                spec.kind = Kind::Text;
                break;
        }
        return spec;
    }
    return spec;
}

std::string collapsePercents(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
        }
    }
    return out;
}

std::string printInteger(const Spec& spec, int64_t value)
{
    // Rebuilds the conversion with "ll" for the 64-bit argument: "%05ld" with 42 becomes "%05lld"
    // and prints "00042".
    std::string f = "%" + spec.printfSpec + "ll" + spec.conversion;
    char buffer[128];
    snprintf(buffer, sizeof buffer, f.c_str(), static_cast<long long>(value));
    return buffer;
}

std::string printReal(const Spec& spec, double value)
{
    std::string f = "%" + spec.printfSpec + spec.conversion;
    char buffer[512];
    snprintf(buffer, sizeof buffer, f.c_str(), value);
    return buffer;
}

// Fifteen significant digits, so 0.1 prints "0.1" and 2.5 prints "2.5" rather than a long binary
// expansion.
std::string plainReal(double value)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

template <class Fill>
std::string substitute(const std::string& format, Fill fill)
{
    std::string prefix;
    Spec spec = firstSpec(format, prefix);
    if (spec.start == std::string::npos) {
        return prefix;
    }
    // For "%.1f km" with 2.36, the prefix is empty and the spec runs from 0 to 4 with printfSpec
    // ".1", so the result is "2.4" + " km".
    return prefix + fill(spec) + collapsePercents(format.substr(spec.end));
}

}  // namespace

std::string formatWithText(const std::string& format, const std::string& argument)
{
    // The text goes in as is, whatever the conversion letter, so "%d" with "abc" yields "abc".
    return substitute(format, [&](const Spec&) { return argument; });
}

std::string formatWithInteger(const std::string& format, int64_t argument)
{
    return substitute(format, [&](const Spec& spec) {
        switch (spec.kind) {
            case Kind::Integer:
                return printInteger(spec, argument);
            case Kind::Real:
                // An integer under a real conversion is widened first: "%.2f" with 3 prints
                // "3.00".
                return printReal(spec, static_cast<double>(argument));
            default:
                return std::to_string(argument);
        }
    });
}

std::string formatWithDouble(const std::string& format, double argument)
{
    return substitute(format, [&](const Spec& spec) {
        switch (spec.kind) {
            case Kind::Real:
                return printReal(spec, argument);
            case Kind::Integer:
                // A real argument under an integer conversion is truncated toward zero: "%d" with
                // 2.7 prints "2".
                return printInteger(spec, static_cast<int64_t>(argument));
            default:
                return plainReal(argument);
        }
    });
}

}  // namespace platform
