#include "platform/core/Json.h"

namespace platform {
namespace {

// Builds the value as the library's own parser does, and stops the parse as
// soon as an array or object opens one level deeper than allowed, so nothing
// of a too-deep value is ever built.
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

// Each caller reports a refused text in its own words (a bad reply, a
// damaged file), so nothing is logged here.
Json parseAs(std::string_view text, std::size_t maxDepth, Json::input_format_t format)
{
    Json result;
    DepthLimitedBuilder builder(result, maxDepth);
    const char* begin = text.data();
    const bool ok = Json::sax_parse(begin, begin + text.size(), &builder, format, true, false);
    if (!ok || builder.is_errored()) {
        return Json(Json::value_t::discarded);
    }
    return result;
}

}  // namespace

Json parseJson(std::string_view text, std::size_t maxDepth)
{
    return parseAs(text, maxDepth, Json::input_format_t::json);
}

Json parseCbor(std::string_view bytes, std::size_t maxDepth)
{
    return parseAs(bytes, maxDepth, Json::input_format_t::cbor);
}

}  // namespace platform
