#include "platform/core/Json.h"

#include <cstddef>
#include <exception>
#include <iterator>

namespace platform {
namespace {

// Walks the bytes as a plain pointer would and keeps, where the parse can see
// it, how many bytes were read, so a header's announced size can be weighed
// against the bytes left.
class CountingReader {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingReader(const char* at, const char** read) : at_(at), read_(read) {}

    reference operator*() const { return *at_; }
    CountingReader& operator++()
    {
        *read_ = ++at_;
        return *this;
    }
    CountingReader operator++(int)
    {
        CountingReader before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingReader& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** read_;
};

// Builds the value as the library's own parser does, and stops the parse as
// soon as an array or object opens one level deeper than allowed, or
// announces more items than the bytes left can hold, so nothing of a
// refused value is ever built.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // `read` and `end` bound the bytes left; a text whose containers announce
    // no sizes (JSON) passes none.
    DepthLimitedBuilder(Json& root, std::size_t maxDepth, const char* const* read = nullptr,
                        const char* end = nullptr)
        : nlohmann::detail::json_sax_dom_parser<Json>(root, false), maxDepth_(maxDepth), read_(read), end_(end)
    {
    }

    bool start_object(std::size_t elements)
    {
        // Each entry takes a key and a value, a byte at least each.
        return fits(elements, 2) && enter() && json_sax_dom_parser::start_object(elements);
    }
    bool end_object()
    {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t elements)
    {
        return fits(elements, 1) && enter() && json_sax_dom_parser::start_array(elements);
    }
    bool end_array()
    {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

    bool enter()
    {
        if (depth_ == maxDepth_) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool fits(std::size_t elements, std::size_t bytesEach) const
    {
        if (elements == kUnknownSize || !read_) {
            return true;
        }
        return elements <= static_cast<std::size_t>(end_ - *read_) / bytesEach;
    }

    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    const char* const* read_;
    const char* end_;
};

}  // namespace

// Each caller reports a refused text in its own words (a bad reply, a
// damaged file), so nothing is logged here. Whatever the library throws on
// bytes it does not expect is a refused text too.
Json parseJson(std::string_view text, std::size_t maxDepth)
{
    try {
        Json result;
        DepthLimitedBuilder builder(result, maxDepth);
        const char* begin = text.data();
        const bool ok = Json::sax_parse(begin, begin + text.size(), &builder, Json::input_format_t::json, true, false);
        if (!ok || builder.is_errored()) {
            return Json(Json::value_t::discarded);
        }
        return result;
    } catch (const std::exception&) {
        return Json(Json::value_t::discarded);
    }
}

Json parseCbor(std::string_view bytes, std::size_t maxDepth)
{
    try {
        Json result;
        const char* const begin = bytes.data();
        const char* const end = begin + bytes.size();
        const char* read = begin;
        DepthLimitedBuilder builder(result, maxDepth, &read, end);
        const bool ok = Json::sax_parse(CountingReader(begin, &read), CountingReader(end, &read), &builder,
                                        Json::input_format_t::cbor, true, false);
        if (!ok || builder.is_errored()) {
            return Json(Json::value_t::discarded);
        }
        return result;
    } catch (const std::exception&) {
        return Json(Json::value_t::discarded);
    }
}

}  // namespace platform
