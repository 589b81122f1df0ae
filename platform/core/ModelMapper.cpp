/*
 * Converts single JSON values into model property types, and writes them back out. Conversion is
 * lenient: numbers, booleans and numeric text cross between types, and a value that does not fit
 * leaves the target untouched and returns false. parseNumber decides which text counts as a
 * number. doubleFits and convertInteger guard the integer ranges, and outOfRange logs the range
 * failures.
 */
#include "platform/core/ModelMapper.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/Log.h"

namespace platform::mapping {
namespace {

// Text that holds a whole number or a decimal number, with optional
// surrounding spaces. `value` is the number; `integral` says it was written as
// a whole number within 64 bits (then `whole` holds it exactly).
bool parseNumber(const std::string& text, double& value, bool& integral, int64_t& whole)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n') {
        ++begin;
    }
    if (*begin == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // A whole number is tried first so that integers beyond 2^53 keep their exact value. An
    // overflowing one sets errno and falls to the double path, so "20000000000000000000" becomes
    // 2e19 with integral false.
    long long asInteger = std::strtoll(begin, &end, 10);
    const char* rest = end;
    while (*rest == ' ' || *rest == '\t' || *rest == '\n') {
        ++rest;
    }
    // Trailing spaces are allowed, but any other leftover character rejects the parse, so "12px"
    // fails both parses.
    if (end != begin && *rest == '\0' && errno == 0) {
        integral = true;
        whole = asInteger;
        value = static_cast<double>(asInteger);
        return true;
    }
    errno = 0;
    // Decimal and exponent forms arrive here as non-integral, so "1e3" is 1000 with integral
    // false.
    double asDouble = std::strtod(begin, &end);
    rest = end;
    while (*rest == ' ' || *rest == '\t' || *rest == '\n') {
        ++rest;
    }
    // isfinite rejects "inf" and "nan", which strtod would otherwise accept.
    if (end != begin && *rest == '\0' && errno == 0 && std::isfinite(asDouble)) {
        integral = false;
        value = asDouble;
        whole = 0;
        return true;
    }
    return false;
}

// A finite double whose whole part fits I (truncated toward zero, as a cast does).
template <class I>
bool doubleFits(double v)
{
    // -(double)min is 2^31 or 2^63 exactly; (double)max would round up to it.
    const double low = static_cast<double>(std::numeric_limits<I>::min());
    // For int, the lower test admits values just above -2^31-1, so -2147483648.5 truncates to the
    // minimum. For int64_t, low - 1.0 rounds back to low, so only v >= low applies. The upper
    // bound is exclusive: 2147483647.9 fits and truncates to 2147483647, while 2147483648.0 does
    // not.
    return std::isfinite(v) && (v >= low || v > low - 1.0) && v < -low;
}

template <class I>
bool outOfRange(const Json& in)
{
    // Text is shown as is and other values in their JSON form, cut to 80 characters by the format.
    const std::string text = in.is_string() ? in.get<std::string>() : in.dump();
    debugLog("ModelMapper: %.80s does not fit a %d-bit integer; the property keeps its default", text.c_str(),
             static_cast<int>(sizeof(I) * 8));
    // Always false, so the caller leaves the property at its default.
    return false;
}

template <class I>
bool convertInteger(const Json& in, I& out)
{
    if (in.is_number_unsigned()) {
        const auto v = in.get<uint64_t>();
        // An unsigned JSON number can only be too large, so only the maximum is checked.
        if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
            return outOfRange<I>(in);
        }
        out = static_cast<I>(v);
        return true;
    }
    if (in.is_number_integer()) {
        const auto v = in.get<int64_t>();
        if (v > static_cast<int64_t>(std::numeric_limits<I>::max()) ||
            v < static_cast<int64_t>(std::numeric_limits<I>::min())) {
            return outOfRange<I>(in);
        }
        out = static_cast<I>(v);
        return true;
    }
    if (in.is_number_float()) {
        const double v = in.get<double>();
        if (!doubleFits<I>(v)) {
            return outOfRange<I>(in);
        }
        out = static_cast<I>(v);
        return true;
    }
    if (in.is_boolean()) {
        out = in.get<bool>() ? 1 : 0;
        return true;
    }
    if (in.is_string()) {
        double value;
        bool integral;
        int64_t whole;
        if (!parseNumber(in.get_ref<const std::string&>(), value, integral, whole)) {
            // Not a number at all, or beyond a double ("1e999", "nan", "inf").
            const auto& text = in.get_ref<const std::string&>();
            // Only text containing a digit or an n/N is logged, so "1e999", "nan" and "inf" are
            // reported while plain words like "abc" stay silent.
            if (text.find_first_of("0123456789") != std::string::npos || text.find_first_of("nN") != std::string::npos) {
                debugLog("ModelMapper: the text \"%.80s\" is not a usable number; the property keeps its default",
                         text.c_str());
            }
            return false;
        }
        if (!integral) {
            if (!doubleFits<I>(value)) {
                return outOfRange<I>(in);
            }
            // Fractional text is truncated like a JSON float: "3.9" gives 3.
            out = static_cast<I>(value);
            return true;
        }
        if (whole > static_cast<int64_t>(std::numeric_limits<I>::max()) ||
            whole < static_cast<int64_t>(std::numeric_limits<I>::min())) {
            return outOfRange<I>(in);
        }
        out = static_cast<I>(whole);
        return true;
    }
    return false;
}

}  // namespace

std::string numberText(const Json& number)
{
    if (number.is_number_unsigned()) {
        return std::to_string(number.get<uint64_t>());
    }
    if (number.is_number_integer()) {
        return std::to_string(number.get<int64_t>());
    }
    double v = number.get<double>();
    // A float with no fraction and magnitude below 1e15 prints as an integer, so 3.0 gives "3".
    // Others use %.15g: 1.5 gives "1.5" and 1e20 gives "1e+20".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<int64_t>(v));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

bool convert(const Json& in, std::string& out)
{
    if (in.is_string()) {
        out = in.get<std::string>();
        return true;
    }
    if (in.is_number()) {
        out = numberText(in);
        return true;
    }
    if (in.is_boolean()) {
        // A boolean becomes "1" or "0", not "true" or "false".
        out = in.get<bool>() ? "1" : "0";
        return true;
    }
    return false;
}

bool convert(const Json& in, bool& out)
{
    if (in.is_boolean()) {
        out = in.get<bool>();
        return true;
    }
    if (in.is_number()) {
        // Any nonzero number, including 0.5, is true.
        out = in.get<double>() != 0;
        return true;
    }
    if (in.is_string()) {
        const auto& s = in.get_ref<const std::string&>();
        if (s == "true" || s == "YES" || s == "yes") {
            out = true;
            return true;
        }
        if (s == "false" || s == "NO" || s == "no") {
            out = false;
            return true;
        }
        double value;
        bool integral;
        int64_t whole;
        // Other text counts only when it is a number: "0" is false and "2" is true, while "maybe"
        // or "" fails and leaves out unchanged.
        if (parseNumber(s, value, integral, whole)) {
            out = value != 0;
            return true;
        }
    }
    return false;
}

bool convert(const Json& in, int& out) { return convertInteger(in, out); }
bool convert(const Json& in, int64_t& out) { return convertInteger(in, out); }

bool convert(const Json& in, double& out)
{
    if (in.is_number()) {
        out = in.get<double>();
        return true;
    }
    if (in.is_boolean()) {
        out = in.get<bool>() ? 1 : 0;
        return true;
    }
    if (in.is_string()) {
        double value;
        bool integral;
        int64_t whole;
        if (parseNumber(in.get_ref<const std::string&>(), value, integral, whole)) {
            out = value;
            return true;
        }
    }
    return false;
}

bool convert(const Json& in, Json& out)
{
    // Any JSON value is copied as is; convertValue rejects null before it reaches here.
    out = in;
    return true;
}

// The emit overloads assign the value unchanged; emitValue unpacks optionals, lists and models
// before calling them.
void emit(Json& out, const std::string& v) { out = v; }
void emit(Json& out, bool v) { out = v; }
void emit(Json& out, int v) { out = v; }
void emit(Json& out, int64_t v) { out = v; }
void emit(Json& out, double v) { out = v; }
void emit(Json& out, const Json& v) { out = v; }

}  // namespace platform::mapping
