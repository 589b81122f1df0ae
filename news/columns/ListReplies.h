#pragma once

#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"

// How the news lists answer a reply they do not take.
namespace list_replies {

// The reply's "message" as a hint; a reply without one (or not a dictionary) shows none.
void showReplyMessage(const platform::Json& reply);

// The items of a list reply's "data", in order (none of a reply without them).
std::vector<newsDataModelPtr> itemsOf(const platform::Json& reply);

}  // namespace list_replies
