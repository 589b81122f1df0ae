#pragma once

// Reading the circle service's replies.

#include <string>

#include "foundation/requests/TvReply.h"
#include "platform/core/Json.h"

// The hint shown when a reply cannot be read.
inline constexpr const char* kBadReplyHint = "网络错误";

// The reply's "message", or FALLBACK when it has none.
inline std::string messageOr(const platform::Json& reply, const char* fallback)
{
    const std::string message = TvReply::text(reply, "message").value_or("");
    return message.empty() ? fallback : message;
}
