/*
 * Turns a reply the lists do not accept into a hint, and pulls a list reply's items through
 * CommunityModel. Null entries are dropped, so every pointer it returns can be dereferenced.
 */
#include "news/columns/ListReplies.h"

#include <string>

#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/records/CommunityModel.h"

namespace list_replies {

void showReplyMessage(const platform::Json& reply)
{
    const std::string message = TvReply::text(reply, "message").value_or("");
    // An empty or missing message shows no hint at all, rather than a blank one.
    if (!message.empty()) {
        showHint(message);
    }
}

std::vector<newsDataModelPtr> itemsOf(const platform::Json& reply)
{
    std::vector<newsDataModelPtr> items;
    if (auto envelope = CommunityModel::fromJson(reply)) {
        for (const auto& item : envelope->data) {
            if (item) {
                items.push_back(item);
            }
        }
    }
    return items;
}

}  // namespace list_replies
