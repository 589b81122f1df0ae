#include "foundation/requests/TvReply.h"

#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"

namespace TvReply {

int64_t intValue(const platform::Json& reply, const std::string& key)
{
    if (!reply.is_object()) {
        return 0;
    }
    auto it = reply.find(key);
    if (it == reply.end()) {
        return 0;
    }
    int64_t value = 0;
    if (!platform::mapping::convert(*it, value)) {
        return 0;
    }
    return value;
}

bool isSuccess(const platform::Json& reply)
{
    return intValue(reply, "success") == 1;
}

std::optional<std::string> text(const platform::Json& reply, const std::string& key)
{
    if (!reply.is_object()) {
        return std::nullopt;
    }
    auto it = reply.find(key);
    if (it == reply.end()) {
        return std::nullopt;
    }
    std::string value;
    if (!platform::mapping::convert(*it, value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace TvReply
