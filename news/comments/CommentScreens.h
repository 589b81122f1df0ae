#pragma once

#include <string>

#include "foundation/TvReply.h"
#include "platform/core/Json.h"
#include "platform/graphics/Color.h"

// What the comment list and the reply detail screen share.
namespace comment_screens {

// The light grey of the comment bar at the bottom.
inline const platform::Color kBarGrey = platform::Color::rgb(242, 242, 242);
// The status and navigation bars' height above the table.
inline constexpr double kNavigationBars = 64;
inline constexpr const char* kNetworkError = "网络错误";

// The reply's "message", or the network error text when it has none.
inline std::string messageOf(const platform::Json& reply)
{
    std::string message = TvReply::text(reply, "message").value_or("");
    return message.empty() ? kNetworkError : message;
}

}  // namespace comment_screens
