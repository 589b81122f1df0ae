#include "platform/core/Json.h"

#include <cstddef>
#include <exception>

namespace platform {
namespace {

// Builds the value as the library's own parser does, and stops the parse as
// soon as an array or object opens one level deeper than allowed, so nothing
// of a refused value is ever built. A size that an archived header announces
// reserves nothing: the library reads item by item and meets the end of the
// bytes, and a size beyond what it holds at all makes it throw.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    DepthLimitedBuilder(Json& root, std::size_t maxDepth)
        : nlohmann::detail::json_sax_dom_parser<Json>(root, false), maxDepth_(maxDepth)
    {
    }

    bool start_object(std::size_t elements)
    {
        return enter() && json_sax_dom_parser::start_object(elements);
    }
    bool end_object()
    {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t elements)
    {
        return enter() && json_sax_dom_parser::start_array(elements);
    }
    bool end_array()
    {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    bool enter()
    {
        if (depth_ == maxDepth_) {
            return false;
        }
        ++depth_;
        return true;
    }
    std::size_t maxDepth_;
    std::size_t depth_ = 0;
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
        DepthLimitedBuilder builder(result, maxDepth);
        const char* begin = bytes.data();
        const bool ok =
            Json::sax_parse(begin, begin + bytes.size(), &builder, Json::input_format_t::cbor, true, false);
        if (!ok || builder.is_errored()) {
            return Json(Json::value_t::discarded);
        }
        return result;
    } catch (const std::exception&) {
        return Json(Json::value_t::discarded);
    }
}

}  // namespace platform
