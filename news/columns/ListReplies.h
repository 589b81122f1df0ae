#pragma once

#include "platform/core/JsonFwd.h"

// How the news lists answer a reply they do not take.
namespace list_replies {

// The reply's "message" as a hint; a reply without one (or not a dictionary) shows none.
void showReplyMessage(const platform::Json& reply);

}  // namespace list_replies
