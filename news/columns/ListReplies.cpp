#include "news/columns/ListReplies.h"

#include <string>

#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"

namespace list_replies {

void showReplyMessage(const platform::Json& reply)
{
    const std::string message = TvReply::text(reply, "message").value_or("");
    if (!message.empty()) {
        showHint(message);
    }
}

}  // namespace list_replies
