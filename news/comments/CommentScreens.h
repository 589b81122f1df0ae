#pragma once

#include <string>

#include "foundation/controls/PageLayout.h"
#include "foundation/requests/TvReply.h"
#include "platform/core/Json.h"

// What the comment list and the reply detail screen share.
namespace comment_screens {

inline constexpr const char* kNetworkError = "网络错误";
// A comment list opened without the id of its item: nothing can be asked for.
inline constexpr const char* kMissingItem = "内容不存在，无法查看评论";

// The reply's "message", or the network error text when it has none.
inline std::string messageOf(const platform::Json& reply)
{
    std::string message = TvReply::text(reply, "message").value_or("");
    return message.empty() ? kNetworkError : message;
}

}  // namespace comment_screens
